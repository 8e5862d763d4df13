// "setting <key> <value>" and "set protocols [smb] [nfs]".
#pragma once

#include <string>
#include <vector>

#include "common/error.h"
#include "store/settings.h"

Status changeSetting(fsSettings& s, const std::vector<std::string>& args);
Status setProtocols(fsSettings& s, const std::vector<std::string>& words);
