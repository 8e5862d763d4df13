// How another service's folder stands to a share's folder: the same, around
// it (so it serves the share's files too) or inside it (a part of them).
#pragma once

#include <optional>
#include <string>

namespace brindle::fileserver {

// Both paths absolute and resolved. Nothing when the folders are apart.
std::optional<std::string> folderRelation(const std::string& shareFolder, const std::string& other);

}  // namespace brindle::fileserver
