// One NFS client entry as a share stores it and exportfs reads it.
#pragma once

#include <string>
#include <string_view>

#include "common/error.h"

namespace brindle::fileserver {

struct NfsClientEntry {
  std::string client;
  std::string mode;  // "rw" or "ro"
};

// One client entry: a network, address or host-name pattern, with an optional
// ":rw" or ":ro" suffix.
Result<NfsClientEntry> nfsClient(std::string_view value);

}  // namespace brindle::fileserver
