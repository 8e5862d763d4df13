// The status report, the state line and the settings rows.
#pragma once

#include "store/settings.h"

namespace brindle::fileserver {

void printSettings(const fsSettings& s, bool status);
void printStatus(const fsSettings& s);
void printState(const fsSettings& s);

}  // namespace brindle::fileserver
