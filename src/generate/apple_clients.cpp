#include "generate/apple_clients.h"

namespace brindle::fileserver {

bool isTimeMachine(const share& sh) { return sh.value("TIMEMACHINE") == "yes"; }

bool hasAppleExtensions(const share& sh) { return sh.value("MACOS") == "yes" || isTimeMachine(sh); }

}  // namespace brindle::fileserver
