// The units this module started and has not stopped since, kept in /run so
// that the record ends with the boot. A unit on it that is not active has
// died under the module.
#pragma once

#include <string>

#include "common/error.h"

namespace brindle::fileserver {

bool isStartedByModule(const std::string& unit);
// Adds the unit to the record, or takes it off.
Status noteStarted(const std::string& unit, bool started);

}  // namespace brindle::fileserver
