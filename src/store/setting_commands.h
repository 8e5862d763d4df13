// "setting <key> <value>" and "set protocols [smb] [nfs]".
#pragma once

#include <string>
#include <vector>

#include "common/error.h"
#include "store/settings.h"

namespace brindle::fileserver {

Status changeSetting(fsSettings& s, const std::vector<std::string>& args, const ApplyStep& apply);
// Refuses a word that names no protocol.
Status checkProtocols(const std::vector<std::string>& words);
// Stores checked protocols in the settings and the main configuration file.
Status storeProtocols(fsSettings& s, const std::vector<std::string>& words);

}  // namespace brindle::fileserver
