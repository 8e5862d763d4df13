// Keeps the two include lines of the module in smb.conf.
#pragma once

#include <string>
#include <optional>
#include <string_view>
#include <vector>

#include "common/error.h"

namespace brindle::fileserver {

// The value of an include line, or nothing when the line is none. Samba
// takes only a line that begins with "#" or ";" as a comment: a "#" after the
// value belongs to the file name.
std::optional<std::string> includeValue(std::string_view line);

// The text with both include lines present; `content` itself when nothing is missing.
std::string withIncludes(std::string_view content, std::string_view global, std::string_view shares);
// Updates the file at `path` in one step, with a one-time backup.
Status updateIncludes(const std::string& path, const std::string& global, const std::string& shares);

}  // namespace brindle::fileserver
