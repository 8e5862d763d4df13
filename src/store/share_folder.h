// The folder a share path leads to, symbolic links resolved: the folder
// Samba and NFS serve.
#pragma once

#include <sys/types.h>

#include <string>

#include "common/error.h"

namespace brindle::fileserver {

struct ServedFolder {
  std::string path;  // links resolved
  dev_t device = 0;  // the folder's identity, as stat gives it
  ino_t inode = 0;
};

// Fails with "folder %s does not exist" or "%s is not a folder".
Result<ServedFolder> servedFolder(const std::string& path);
// The resolved path alone.
Result<std::string> shareFolder(const std::string& path);

}  // namespace brindle::fileserver
