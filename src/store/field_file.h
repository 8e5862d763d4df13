// Field files: lines of KEY="value" for the keys a caller asks for. Values
// never hold a double quote, CR, LF or NUL; there is no escaping.
#pragma once

#include <map>
#include <span>
#include <string>
#include <string_view>

#include "common/error.h"

namespace brindle::fileserver {

using Values = std::map<std::string, std::string, std::less<>>;
using KeyList = std::span<const std::string_view>;

// A missing file reads as an empty map.
Result<Values> readFields(const std::string& path, KeyList keys);
// Writes the header and one line per listed key present in `values`.
Status writeFields(const std::string& path, KeyList keys, const Values& values);
// Replaces `path` atomically with `content`, mode 0644, creating its directory.
Status writeGenerated(const std::string& path, std::string_view content);

// Whether a value may be stored in a field file.
bool isValidFieldValue(std::string_view value);

}  // namespace brindle::fileserver
