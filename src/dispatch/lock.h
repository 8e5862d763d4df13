// The module lock: an exclusive flock on /run/brindle/fileserver.lock,
// released when the holder goes out of scope.
#pragma once

#include <utility>

#include "common/error.h"
#include "common/fd.h"

namespace brindle::fileserver {

class ModuleLock {
 public:
  ModuleLock() = default;
  explicit ModuleLock(Fd fd) : fd_(std::move(fd)) {}

 private:
  Fd fd_;  // the lock lasts as long as the open file
};

// Demands root, creates the lock directory and waits for the lock.
Result<ModuleLock> fsLock();

}  // namespace brindle::fileserver
