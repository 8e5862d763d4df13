// The module lock: an exclusive flock on /run/brindle/fileserver.lock,
// released when the holder goes out of scope. The holder writes its process
// id and action into the lock file, so that an action kept waiting can say
// whom it waits for.
#pragma once

#include <string_view>
#include <utility>

#include "common/error.h"
#include "common/fd.h"

namespace brindle::fileserver {

class ModuleLock {
 public:
  ModuleLock() = default;
  explicit ModuleLock(Fd fd) : fd_(std::move(fd)) {}
  ModuleLock(ModuleLock&&) = default;
  ModuleLock& operator=(ModuleLock&&) = default;
  // Clears the holder's note, then closes the file, which drops the lock.
  ~ModuleLock();

 private:
  Fd fd_;  // the lock lasts as long as the open file
};

// Demands root, creates the lock directory and waits for the lock. After a
// second of waiting it prints one line on standard error naming the holder,
// then keeps waiting. `action` is the holder's note for later waiters.
Result<ModuleLock> fsLock(std::string_view action);

}  // namespace brindle::fileserver
