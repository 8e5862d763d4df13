// The folder a share path leads to, symbolic links resolved: the folder
// Samba and NFS serve.
#pragma once

#include <string>

#include "common/error.h"

namespace brindle::fileserver {

// Fails with "folder %s does not exist" or "%s is not a folder".
Result<std::string> shareFolder(const std::string& path);

}  // namespace brindle::fileserver
