// The status report, the state line and the settings rows.
#pragma once

#include <string>

#include "store/settings.h"

namespace brindle::fileserver {

// The settings rows for the host tool, or (`status`) the settings as the
// status report shows them.
std::string settingsText(const fsSettings& s, bool status);
std::string statusText(const fsSettings& s);
std::string stateText(const fsSettings& s);

}  // namespace brindle::fileserver
