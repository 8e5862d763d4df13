// Small file-system helpers shared by the subsystems.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

#include "common/error.h"

namespace brindle::fileserver {

// Reads a whole regular file; anything else in its place is refused without
// waiting on it. A missing file is an error whose code() is ENOENT.
Result<std::string> readFile(const std::string& path);

// Creates a directory and its missing parents with `mode` (before the umask);
// existing directories stay as they are.
Status makeDirs(const std::string& path, mode_t mode);

// Lexical clean-up: duplicate "/" removed, "." dropped, ".." resolved against
// the preceding element, no trailing "/".
std::string cleanPath(std::string_view path);
std::string dirName(std::string_view path);
std::string baseName(std::string_view path);
std::string joinPath(std::string_view dir, std::string_view name);

// Whether `path` lies below `folder`, element by element ("/srv/ab" is not
// below "/srv/a"); both clean absolute paths, compared as written.
bool isInsideFolder(std::string_view path, std::string_view folder);
// The same, or `path` is `folder` itself.
bool isSameOrInside(std::string_view path, std::string_view folder);

// Refuses a file or folder that someone other than root (or the running user)
// owns or that others than its owner may write, naming the command that fixes
// it. A missing path, and one that is neither a file nor a folder, passes.
// Such a file could steer what a root run does.
Status checkProtected(const std::string& path);

}  // namespace brindle::fileserver
