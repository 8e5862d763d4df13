/*
 * Decides from a share's TIMEMACHINE and MACOS values whether Apple's extensions apply.
 */
#include "generate/apple_clients.h"

namespace brindle::fileserver {

bool isTimeMachine(const share& sh) { return sh.isYes("TIMEMACHINE"); }

bool hasAppleExtensions(const share& sh) { return sh.isYes("MACOS") || isTimeMachine(sh); }

}  // namespace brindle::fileserver
