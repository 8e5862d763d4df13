// The package version, read by the build from the newest entry of
// debian/changelog.
#pragma once

#include <string_view>

namespace brindle::fileserver {

std::string_view packageVersion();

}  // namespace brindle::fileserver
