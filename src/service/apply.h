// The apply pipeline and the service actions.
#pragma once

#include <string_view>

#include "common/error.h"
#include "store/settings.h"

Status writeServiceFiles(const fsSettings& s);
Status apply(const fsSettings& s);
// "start", "stop", "restart", "apply", "enable" or "disable".
Status service(const fsSettings& s, std::string_view action);
