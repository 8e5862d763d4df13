/*
 * Declares the usage text that the help actions print.
 */
#pragma once

#include <string_view>

namespace brindle::fileserver {

extern const std::string_view kUsage;

}  // namespace brindle::fileserver
