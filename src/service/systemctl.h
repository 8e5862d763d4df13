// systemctl commands that change a unit. A failure names the command and the
// unit and carries systemctl's own words; when systemctl printed none, the
// unit's state as systemd gives it.
#pragma once

#include <string>
#include <vector>

#include "common/error.h"

namespace brindle::fileserver {

// Runs `systemctl <args...> <unit>`.
Status systemctl(const std::vector<std::string>& args, const std::string& unit);

}  // namespace brindle::fileserver
