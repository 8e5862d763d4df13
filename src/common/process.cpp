/*
 * Runs an outside program from an argument vector with posix_spawnp and collects its output and
 * end status. runProgram opens only the pipes the options call for, sets up the child's standard
 * streams and SIGPIPE action, and spawns. It then closes the child's pipe ends in the parent,
 * pumps input and output together, and waits for the child last. fsCommand wraps runProgram with
 * combined output and folds the run's error and the trimmed output into one message.
 */
#include "common/process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "common/fd.h"
#include "common/utf8.h"

// The parent's environment is handed to the child unchanged.
extern char** environ;

namespace brindle::fileserver {

namespace {

Status startError(const std::string& program, int err) {
  // posix_spawnp searches PATH only for names without a slash, so ENOENT there means the search
  // found nothing. A path gets the system error instead, as in "cannot start /no/such/program:
  // ...".
  if (err == ENOENT && program.find('/') == std::string::npos) {
    return fail(Error("executable file not found in PATH", err));
  }
  return fail(systemError("cannot start " + program, err));
}

// The child's pipes: standard input fed from bytes, output captured.
struct Pipes {
  Fd inRead, inWrite, outRead, outWrite;
};

Status openPipes(const RunOptions& options, Pipes& p) {
  int fds[2];
  if (options.input == RunOptions::Input::Bytes) {
    // O_CLOEXEC keeps these ends out of the child. The dup2 file actions give the child copies on
    // 0, 1 and 2 without that flag, and the originals close at exec.
    if (pipe2(fds, O_CLOEXEC) != 0) return fail(systemError("pipe", errno));
    p.inRead.reset(fds[0]);
    p.inWrite.reset(fds[1]);
  }
  if (options.output != RunOptions::Output::Discard) {
    if (pipe2(fds, O_CLOEXEC) != 0) return fail(systemError("pipe", errno));
    p.outRead.reset(fds[0]);
    p.outWrite.reset(fds[1]);
  }
  return ok();
}

// posix_spawn's file actions and attributes, destroyed on every way out.
struct SpawnSetup {
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attr;
  bool haveActions = false, haveAttr = false;
  SpawnSetup() = default;
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;
  ~SpawnSetup() {
    if (haveActions) posix_spawn_file_actions_destroy(&actions);
    if (haveAttr) posix_spawnattr_destroy(&attr);
  }
};

// Wires the child's standard streams and gives it the default SIGPIPE action
// back (the module ignores SIGPIPE). Every call's failure is returned.
Status prepareSpawn(const RunOptions& options, const Pipes& p, SpawnSetup& setup) {
  int err = posix_spawn_file_actions_init(&setup.actions);
  if (err != 0) return fail(systemError("spawn file actions", err));
  setup.haveActions = true;
  posix_spawn_file_actions_t* a = &setup.actions;
  // Turns an error number into a failed Status; the posix_spawn functions return their error
  // rather than setting errno.
  auto check = [](int e) { return e == 0 ? ok() : Status(fail(systemError("spawn file actions", e))); };
  switch (options.input) {
    case RunOptions::Input::Empty:
      if (auto s = check(posix_spawn_file_actions_addopen(a, 0, "/dev/null", O_RDONLY, 0)); !s) return s;
      break;
    case RunOptions::Input::Bytes:
      if (auto s = check(posix_spawn_file_actions_adddup2(a, p.inRead.get(), 0)); !s) return s;
      break;
    case RunOptions::Input::Inherit:
      break;
  }
  switch (options.output) {
    case RunOptions::Output::Discard:
      if (auto s = check(posix_spawn_file_actions_addopen(a, 1, "/dev/null", O_WRONLY, 0)); !s) return s;
      if (auto s = check(posix_spawn_file_actions_addopen(a, 2, "/dev/null", O_WRONLY, 0)); !s) return s;
      break;
    case RunOptions::Output::Stdout:
      if (auto s = check(posix_spawn_file_actions_adddup2(a, p.outWrite.get(), 1)); !s) return s;
      if (auto s = check(posix_spawn_file_actions_addopen(a, 2, "/dev/null", O_WRONLY, 0)); !s) return s;
      break;
    case RunOptions::Output::Combined:
      // Standard output and standard error share one pipe, so their writes interleave in the order
      // the child makes them.
      if (auto s = check(posix_spawn_file_actions_adddup2(a, p.outWrite.get(), 1)); !s) return s;
      if (auto s = check(posix_spawn_file_actions_adddup2(a, p.outWrite.get(), 2)); !s) return s;
      break;
  }

  err = posix_spawnattr_init(&setup.attr);
  if (err != 0) return fail(systemError("spawn attributes", err));
  setup.haveAttr = true;
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  err = posix_spawnattr_setsigdefault(&setup.attr, &defaults);
  // The default-signal set takes effect only with the POSIX_SPAWN_SETSIGDEF flag.
  if (err == 0) err = posix_spawnattr_setflags(&setup.attr, POSIX_SPAWN_SETSIGDEF);
  if (err != 0) return fail(systemError("spawn attributes", err));
  return ok();
}

// Feeds standard input and drains the output together, so that neither side
// can block the other: the input pipe does not block, so a write takes only
// what the pipe has room for and the output is read in between. Returns when
// both pipes are closed.
Status pump(Pipes& p, const std::string& input, std::string& output) {
  size_t written = 0;
  // With nothing to feed, closing now gives the child end-of-file at once.
  if (p.inWrite.isOpen() && input.empty()) p.inWrite.reset();
  if (p.inWrite.isOpen()) {
    const int flags = ::fcntl(p.inWrite.get(), F_GETFL);
    if (flags < 0 || ::fcntl(p.inWrite.get(), F_SETFL, flags | O_NONBLOCK) != 0) {
      return fail(systemError("pipe", errno));
    }
  }
  // Each round polls only the pipes still open. The loop ends once the input is all written or
  // refused and the output has reached end-of-file.
  while (p.inWrite.isOpen() || p.outRead.isOpen()) {
    pollfd fds[2];
    int n = 0;
    if (p.inWrite.isOpen()) fds[n++] = {p.inWrite.get(), POLLOUT, 0};
    if (p.outRead.isOpen()) fds[n++] = {p.outRead.get(), POLLIN, 0};
    if (poll(fds, n, -1) < 0) {
      if (errno == EINTR) continue;
      return fail(systemError("poll", errno));
    }
    for (int i = 0; i < n; ++i) {
      // revents also reports POLLERR or POLLHUP, so a child that stopped reading is seen here, and
      // the write below then fails.
      if (fds[i].fd == p.inWrite.get() && fds[i].revents) {
        const ssize_t w = ::write(p.inWrite.get(), input.data() + written, input.size() - written);
        if (w < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        // The child closed its input early: what it read decides.
        if (w <= 0) {
          p.inWrite.reset();
          continue;
        }
        written += static_cast<size_t>(w);
        // Closing after the last byte is what lets the child see end-of-file on its input.
        if (written == input.size()) p.inWrite.reset();
      } else if (fds[i].fd == p.outRead.get() && fds[i].revents) {
        char buf[8192];
        const ssize_t r = ::read(p.outRead.get(), buf, sizeof buf);
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) return fail(systemError("read output", errno));
        // End-of-file arrives only after every holder of the write end has closed it, which is why
        // runProgram closes the parent's copy right after the spawn.
        if (r == 0) {
          p.outRead.reset();
          continue;
        }
        output.append(buf, static_cast<size_t>(r));
      }
    }
  }
  return ok();
}

// Waits for the child and turns its end into a status.
Status waitFor(pid_t pid) {
  int wstatus = 0;
  while (waitpid(pid, &wstatus, 0) < 0) {
    if (errno != EINTR) return fail(systemError("wait", errno));
  }
  // A normal exit with status 0 falls through to success; exit 3 gives "exit status 3".
  if (WIFEXITED(wstatus) && WEXITSTATUS(wstatus) != 0) {
    return fail("exit status " + std::to_string(WEXITSTATUS(wstatus)));
  }
  if (WIFSIGNALED(wstatus)) return fail("killed by signal " + std::to_string(WTERMSIG(wstatus)));
  return ok();
}

}  // namespace

RunResult runProgram(const std::vector<std::string>& argv, const RunOptions& options) {
  RunResult result;
  if (argv.empty()) {
    result.status = fail("no program to run");
    return result;
  }
  Pipes pipes;
  SpawnSetup setup;
  if (auto s = openPipes(options, pipes); !s) {
    result.status = s;
    return result;
  }
  if (auto s = prepareSpawn(options, pipes, setup); !s) {
    result.status = s;
    return result;
  }

  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  // posix_spawnp takes char* const[] but does not write to the strings; the array ends with the
  // null pointer it requires.
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);

  pid_t pid;
  const int err = posix_spawnp(&pid, argv[0].c_str(), &setup.actions, &setup.attr, args.data(), environ);
  // The parent drops the child's ends right after the spawn, whether or not it succeeded. If they
  // stayed open, the output pipe would never reach end-of-file.
  pipes.inRead.reset();
  pipes.outWrite.reset();
  if (err != 0) {
    result.status = startError(argv[0], err);
    return result;
  }

  // A failed pump still waits for the child, so that none is left behind;
  // the pump's error comes first.
  const Status pumped = pump(pipes, options.inputBytes, result.output);
  // Closing both parent ends before waiting means a child still writing output or waiting for
  // input after a failed pump is not left blocked while we wait.
  pipes.inWrite.reset();
  pipes.outRead.reset();
  const Status waited = waitFor(pid);
  // The pump's error wins when both fail; otherwise the child's end decides.
  result.status = pumped ? waited : pumped;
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
  // Worked case from the tests: sh printing "  out" and "err" and then exiting 3 gives "sh: exit
  // status 3: out\nerr", with the output trimmed at both ends.
  return fail(Error::wrap(program + ": ", r.status.error(), ": " + trimSpace(r.output)));
}

}  // namespace brindle::fileserver
