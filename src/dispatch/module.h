// The module dispatcher: immediate answers, the lock policy, the settings
// load and the action table.
#pragma once

#include <string>
#include <vector>

#include "common/error.h"

namespace brindle::fileserver {

Status fileserverModule(const std::vector<std::string>& args);

}  // namespace brindle::fileserver
