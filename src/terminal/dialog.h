// The interactive configuration dialogs.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/error.h"
#include "store/settings.h"

namespace brindle::fileserver {

// Runs one ordinary module action in this process (the module dispatcher).
using ModuleAction = std::function<Status(const std::vector<std::string>&)>;

// Runs the dialog `name`. A cancel or a "no" ends it quietly with success; a
// view that fails (no terminal, a window too large) ends it with its error.
Status dialog(const fsSettings& s, std::string_view name, const ModuleAction& runAction);

}  // namespace brindle::fileserver
