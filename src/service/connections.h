// Who is connected now, from smbstatus and ss.
#pragma once

#include "store/settings.h"

namespace brindle::fileserver {

void printConnections(const fsSettings& s);

}  // namespace brindle::fileserver
