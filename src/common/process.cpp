#include "common/process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "common/utf8.h"

extern char** environ;

namespace {

struct Fd {
  int fd = -1;
  Fd() = default;
  explicit Fd(int f) : fd(f) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() { reset(); }
  void reset() {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
};

Status startError(const std::string& program, int err) {
  if (err == ENOENT && program.find('/') == std::string::npos) {
    return fail(Error("executable file not found in PATH", err));
  }
  return fail(systemError("cannot start " + program, err));
}

}  // namespace

RunResult runProgram(const std::vector<std::string>& argv, const RunOptions& options) {
  RunResult result;
  if (argv.empty()) {
    result.status = fail("no program to run");
    return result;
  }

  Fd inRead, inWrite, outRead, outWrite;
  int p[2];
  if (options.input == RunOptions::Input::Bytes) {
    if (pipe2(p, O_CLOEXEC) != 0) {
      result.status = fail(systemError("pipe", errno));
      return result;
    }
    inRead.fd = p[0];
    inWrite.fd = p[1];
  }
  if (options.output != RunOptions::Output::Discard) {
    if (pipe2(p, O_CLOEXEC) != 0) {
      result.status = fail(systemError("pipe", errno));
      return result;
    }
    outRead.fd = p[0];
    outWrite.fd = p[1];
  }

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  switch (options.input) {
    case RunOptions::Input::Empty:
      posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
      break;
    case RunOptions::Input::Bytes:
      posix_spawn_file_actions_adddup2(&actions, inRead.fd, 0);
      break;
    case RunOptions::Input::Inherit:
      break;
  }
  switch (options.output) {
    case RunOptions::Output::Discard:
      posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
      posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
      break;
    case RunOptions::Output::Stdout:
      posix_spawn_file_actions_adddup2(&actions, outWrite.fd, 1);
      posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
      break;
    case RunOptions::Output::Combined:
      posix_spawn_file_actions_adddup2(&actions, outWrite.fd, 1);
      posix_spawn_file_actions_adddup2(&actions, outWrite.fd, 2);
      break;
  }

  // The module ignores SIGPIPE; children get the default back.
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF);

  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);

  pid_t pid;
  const int err = posix_spawnp(&pid, argv[0].c_str(), &actions, &attr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  inRead.reset();
  outWrite.reset();
  if (err != 0) {
    result.status = startError(argv[0], err);
    return result;
  }

  // Feed standard input and drain the output together, so neither side can
  // block the other.
  size_t written = 0;
  const std::string& input = options.inputBytes;
  if (inWrite.fd >= 0 && input.empty()) inWrite.reset();
  while (inWrite.fd >= 0 || outRead.fd >= 0) {
    pollfd fds[2];
    int n = 0;
    if (inWrite.fd >= 0) fds[n++] = {inWrite.fd, POLLOUT, 0};
    if (outRead.fd >= 0) fds[n++] = {outRead.fd, POLLIN, 0};
    if (poll(fds, n, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (int i = 0; i < n; ++i) {
      if (fds[i].fd == inWrite.fd && fds[i].revents) {
        const ssize_t w = ::write(inWrite.fd, input.data() + written, input.size() - written);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) {
          inWrite.reset();
          continue;
        }
        written += static_cast<size_t>(w);
        if (written == input.size()) inWrite.reset();
      } else if (fds[i].fd == outRead.fd && fds[i].revents) {
        char buf[8192];
        const ssize_t r = ::read(outRead.fd, buf, sizeof buf);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) {
          outRead.reset();
          continue;
        }
        result.output.append(buf, static_cast<size_t>(r));
      }
    }
  }

  int wstatus = 0;
  while (waitpid(pid, &wstatus, 0) < 0) {
    if (errno != EINTR) {
      result.status = fail(systemError("wait", errno));
      return result;
    }
  }
  if (WIFEXITED(wstatus)) {
    const int code = WEXITSTATUS(wstatus);
    if (code != 0) result.status = fail("exit status " + std::to_string(code));
  } else if (WIFSIGNALED(wstatus)) {
    result.status = fail("killed by signal " + std::to_string(WTERMSIG(wstatus)));
  }
  return result;
}

Status fsCommand(const std::string& program, const std::vector<std::string>& args) {
  std::vector<std::string> argv;
  argv.reserve(args.size() + 1);
  argv.push_back(program);
  argv.insert(argv.end(), args.begin(), args.end());
  RunOptions options;
  options.output = RunOptions::Output::Combined;
  RunResult r = runProgram(argv, options);
  if (r.status) return ok();
  return fail(Error::wrap(program + ": ", r.status.error(), ": " + trimSpace(r.output)));
}
