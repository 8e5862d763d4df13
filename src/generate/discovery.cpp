/*
 * Discovery is on only when the DISCOVERY setting is yes and Samba is served.
 */
#include "generate/discovery.h"

#include "store/protocol_table.h"

namespace brindle::fileserver {

bool isDiscoveryOn(const fsSettings& s) { return s.isSettingYes("DISCOVERY") && s.hasProtocol(kSamba.word); }

}  // namespace brindle::fileserver
