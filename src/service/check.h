// `check`: proves with the real tools that Samba, NFS, the disk, the
// accounts and the firewall rules hold what the settings say. Prints one
// line per finding and a summary; changes nothing.
#pragma once

#include <string>
#include <vector>

#include "common/error.h"
#include "store/settings.h"

namespace brindle::fileserver {

// Fails (exit status 1) when at least one finding is a failure.
Status checkServer(const fsSettings& s, const std::vector<std::string>& args);

}  // namespace brindle::fileserver
