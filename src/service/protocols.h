// "set protocols [smb] [nfs]" and the service steps after a setting changes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/error.h"
#include "store/settings.h"

namespace brindle::fileserver {

// Stores the protocols, then brings the units to the state they had: enabled
// units stay enabled, running ones keep running.
Status setProtocols(fsSettings& s, const std::vector<std::string>& words);
// The apply step after the global setting `key` changed.
Status applySetting(const fsSettings& s, std::string_view key);

}  // namespace brindle::fileserver
