// Quotes a value for messages: double quotes, backslash escapes for quotes,
// backslashes and anything that cannot be printed; printable Unicode stays.
#pragma once

#include <string>
#include <string_view>

namespace brindle::fileserver {

std::string quote(std::string_view s);

// Whether a code point prints as a visible character (or the plain space).
bool isPrintable(char32_t c);

}  // namespace brindle::fileserver
