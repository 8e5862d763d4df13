// The NFS exports text and the NFS daemon configuration text.
#pragma once

#include <string>
#include <string_view>

#include "common/error.h"
#include "store/settings.h"

struct NfsTexts {
  std::string exports;
  std::string daemon;
};

struct NfsClientEntry {
  std::string client;
  std::string mode;  // "rw" or "ro"
};

Result<NfsTexts> nfs(const fsSettings& s);
// One client entry: a network, address or host-name pattern, with an optional
// ":rw" or ":ro" suffix.
Result<NfsClientEntry> nfsClient(std::string_view value);
