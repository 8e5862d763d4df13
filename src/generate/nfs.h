// The NFS exports text and the NFS daemon configuration text.
#pragma once

#include <string>
#include <string_view>

#include "common/error.h"
#include "store/nfs_client.h"
#include "store/settings.h"

namespace brindle::fileserver {

struct NfsTexts {
  std::string exports;
  std::string daemon;
};

Result<NfsTexts> nfs(const fsSettings& s);

}  // namespace brindle::fileserver
