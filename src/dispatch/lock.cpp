#include "dispatch/lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "common/files.h"
#include "common/paths.h"

ModuleLock& ModuleLock::operator=(ModuleLock&& other) noexcept {
  if (this != &other) {
    release();
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

void ModuleLock::release() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

Result<ModuleLock> fsLock() {
  if (::geteuid() != 0) return fail("this action must be run as root");
  if (auto s = makeDirs(paths::kLockDir, 0755); !s) return fail(s.error());
  const int fd = ::open(paths::kLockFile, O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return fail(systemError(std::string("open ") + paths::kLockFile, errno));
  ModuleLock lock(fd);
  while (::flock(fd, LOCK_EX) != 0) {
    if (errno != EINTR) return fail(systemError(std::string("lock ") + paths::kLockFile, errno));
  }
  return lock;
}
