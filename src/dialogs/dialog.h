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

// Builds a report's text in this process.
using TextReport = std::function<std::string()>;

// Runs the dialog `name`; the connections dialog shows `connections`. A cancel or a "no" ends it quietly with success; a
// view that fails (no terminal, a window too large) ends it with its error.
Status dialog(const fsSettings& s, std::string_view name, const ModuleAction& runAction,
                 const TextReport& connections);

}  // namespace brindle::fileserver
