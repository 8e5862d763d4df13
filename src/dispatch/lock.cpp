#include "dispatch/lock.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <csignal>

#include "common/files.h"
#include "common/output.h"
#include "common/quote.h"
#include "host/paths.h"

namespace brindle::fileserver {

namespace {

// Anyone who can open the lock file can hold a lock on it and stall every
// changing action, and anyone who can write the lock folder can put a file of
// their own in its place: both must belong to root and be closed to others.
Status checkLockFolder() {
  struct stat st;
  if (::lstat(paths::kLockDir, &st) != 0) return fail(systemError(std::string("stat ") + paths::kLockDir, errno));
  const std::string dir = paths::kLockDir;
  if (!S_ISDIR(st.st_mode)) return fail(dir + " is not a directory");
  if (st.st_uid != 0) return fail(dir + " is not owned by root; fix it with: chown root:root " + dir);
  if (st.st_mode & (S_IWGRP | S_IWOTH)) return fail(dir + " is writable by others than root; fix it with: chmod go-w " + dir);
  return ok();
}

// A lock file left open to others by an older run is closed to them; one that
// belongs to someone else is refused, since its owner can reopen it at will.
Status checkLockFile(int fd) {
  const std::string file = paths::kLockFile;
  struct stat st;
  if (::fstat(fd, &st) != 0) return fail(systemError("stat " + file, errno));
  if (!S_ISREG(st.st_mode)) return fail(file + " is not a regular file; remove it: rm " + file);
  if (st.st_uid != 0) return fail(file + " is not owned by root; remove it: rm " + file);
  if ((st.st_mode & 07777) != 0600 && ::fchmod(fd, 0600) != 0) return fail(systemError("chmod " + file, errno));
  return ok();
}

// The holder's note: "<pid> <quoted action>\n". It is written over the old
// note and then cut to its length, so that a reader sees one whole line up to
// the first line feed.
void writeNote(int fd, std::string_view action) {
  const std::string note = std::to_string(::getpid()) + " " + quote(action) + "\n";
  // The note only informs waiters: the lock holds whether or not it is written.
  [[maybe_unused]] const bool written = ::pwrite(fd, note.data(), note.size(), 0) == static_cast<ssize_t>(note.size()) &&
                                        ::ftruncate(fd, static_cast<off_t>(note.size())) == 0;
}

// The line a waiting action prints: the holder named by its note when the note
// is whole and its process still runs (a holder that was killed leaves its
// note behind, and a program other than the module writes none).
std::string waitingLine(int fd) {
  const std::string generic = "waiting for the module lock, held by another process\n";
  char buf[512];
  const ssize_t n = ::pread(fd, buf, sizeof buf, 0);
  if (n <= 0) return generic;
  const std::string_view text(buf, static_cast<size_t>(n));
  const size_t lf = text.find('\n'), space = text.find(' ');
  if (lf == text.npos || space == text.npos || space > lf) return generic;
  pid_t pid = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + space, pid);
  if (ec != std::errc() || end != text.data() + space || pid <= 0) return generic;
  if (::kill(pid, 0) != 0 && errno != EPERM) return generic;
  return "waiting for the module lock, held by process " + std::to_string(pid) + " running " +
         std::string(text.substr(space + 1, lf - space - 1)) + "\n";
}

volatile std::sig_atomic_t alarmed = 0;
void onAlarm(int) { alarmed = 1; }

// Waits for the lock. A timer interrupts the wait every second; at the first
// interruption the waiting line is printed once, then the wait goes on.
Status waitForLock(int fd) {
  if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return ok();
  if (errno != EWOULDBLOCK && errno != EINTR) return fail(systemError(std::string("lock ") + paths::kLockFile, errno));
  struct sigaction quiet {}, previous {};
  quiet.sa_handler = onAlarm;
  sigemptyset(&quiet.sa_mask);
  quiet.sa_flags = 0;  // no SA_RESTART: the signal ends the wait in flock
  if (::sigaction(SIGALRM, &quiet, &previous) != 0) return fail(systemError("sigaction", errno));
  alarmed = 0;
  const itimerval everySecond{{1, 0}, {1, 0}}, off{};
  int err = ::setitimer(ITIMER_REAL, &everySecond, nullptr) == 0 ? 0 : errno;
  bool told = false;
  while (err == 0 && ::flock(fd, LOCK_EX) != 0) {
    if (errno != EINTR) {
      err = errno;
      break;
    }
    if (alarmed != 0 && !told) {
      told = true;
      writeErr(waitingLine(fd));
      std::fflush(stderr);
    }
  }
  ::setitimer(ITIMER_REAL, &off, nullptr);
  ::sigaction(SIGALRM, &previous, nullptr);
  if (err != 0) return fail(systemError(std::string("lock ") + paths::kLockFile, err));
  return ok();
}

}  // namespace

ModuleLock::~ModuleLock() {
  // A later waiter must not name a holder that is gone.
  if (fd_) {
    [[maybe_unused]] const bool cleared = ::ftruncate(fd_.get(), 0) == 0;
  }
}

Result<ModuleLock> fsLock(std::string_view action) {
  if (::geteuid() != 0) return fail("this action must be run as root");
  if (auto s = makeDirs(paths::kLockDir, 0755); !s) return fail(s.error());
  if (auto s = checkLockFolder(); !s) return fail(s.error());
  Fd fd(::open(paths::kLockFile, O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600));
  if (!fd) return fail(systemError(std::string("open ") + paths::kLockFile, errno));
  if (auto s = checkLockFile(fd.get()); !s) return fail(s.error());
  if (auto s = waitForLock(fd.get()); !s) return fail(s.error());
  writeNote(fd.get(), action);
  return ModuleLock(std::move(fd));
}

}  // namespace brindle::fileserver
