#include "generate/discovery.h"

#include "store/protocol_table.h"

namespace brindle::fileserver {

bool discoveryOn(const fsSettings& s) { return s.setting("DISCOVERY") == "yes" && s.hasProtocol(kSamba.word); }

}  // namespace brindle::fileserver
