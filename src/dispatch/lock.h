// The module lock: an exclusive flock on /run/brindle/fileserver.lock,
// released when the holder goes out of scope.
#pragma once

#include "common/error.h"

class ModuleLock {
 public:
  ModuleLock() = default;
  explicit ModuleLock(int fd) : fd_(fd) {}
  ModuleLock(ModuleLock&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  ModuleLock& operator=(ModuleLock&& other) noexcept;
  ModuleLock(const ModuleLock&) = delete;
  ModuleLock& operator=(const ModuleLock&) = delete;
  ~ModuleLock() { release(); }
  void release();

 private:
  int fd_ = -1;
};

// Demands root, creates the lock directory and waits for the lock.
Result<ModuleLock> fsLock();
