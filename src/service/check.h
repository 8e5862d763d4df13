// `check`: proves with the real tools that Samba, NFS, the disk, the
// accounts and the firewall rules hold what the settings say. Returns one
// finding per thing proved or disproved; changes nothing.
#pragma once

#include <string>
#include <vector>

#include "common/error.h"
#include "service/findings.h"
#include "store/settings.h"

namespace brindle::fileserver {

Result<Findings> checkServer(const fsSettings& s, const std::vector<std::string>& args);

}  // namespace brindle::fileserver
