// `access <user> <share>`: what one user may do on a share and why, as Samba
// and the disk decide it.
#pragma once

#include <string>
#include <vector>

#include "common/error.h"
#include "store/settings.h"

namespace brindle::fileserver {

// The report's text.
Result<std::string> accessText(const fsSettings& s, const std::vector<std::string>& args);

}  // namespace brindle::fileserver
