#include "generate/discovery.h"

namespace brindle::fileserver {

bool discoveryOn(const fsSettings& s) { return s.setting("DISCOVERY") == "yes" && s.hasProtocol("smb"); }

}  // namespace brindle::fileserver
