// Who is connected now, from smbstatus and ss.
#pragma once

#include "store/settings.h"

namespace brindle::fileserver {

// One heading per enabled protocol, Samba first, each with what its tool
// reports; empty when no protocol is enabled.
std::string connectionsText(const fsSettings& s);

}  // namespace brindle::fileserver
