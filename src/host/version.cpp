/*
 * Returns the package version compiled in through the BRINDLE_PACKAGE_VERSION macro.
 */
#include "host/version.h"

namespace brindle::fileserver {

std::string_view packageVersion() { return BRINDLE_PACKAGE_VERSION; }

}  // namespace brindle::fileserver
