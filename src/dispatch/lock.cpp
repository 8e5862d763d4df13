#include "dispatch/lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "common/files.h"
#include "common/paths.h"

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

}  // namespace

Result<ModuleLock> fsLock() {
  if (::geteuid() != 0) return fail("this action must be run as root");
  if (auto s = makeDirs(paths::kLockDir, 0755); !s) return fail(s.error());
  if (auto s = checkLockFolder(); !s) return fail(s.error());
  Fd fd(::open(paths::kLockFile, O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600));
  if (!fd) return fail(systemError(std::string("open ") + paths::kLockFile, errno));
  if (auto s = checkLockFile(fd.get()); !s) return fail(s.error());
  while (::flock(fd.get(), LOCK_EX) != 0) {
    if (errno != EINTR) return fail(systemError(std::string("lock ") + paths::kLockFile, errno));
  }
  return ModuleLock(std::move(fd));
}

}  // namespace brindle::fileserver
