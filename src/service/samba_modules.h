// Samba loads its VFS modules from a folder of its own; a share that names a
// module Samba cannot find is refused by smbd although testparm accepts it.
#pragma once

#include <string>
#include <vector>

#include "common/error.h"

namespace brindle::fileserver {

// Where Samba looks for its loadable modules, and which are built in, as
// `smbd -b` reports them.
struct SambaModules {
  std::string dir;                   // MODULESDIR
  std::vector<std::string> builtin;  // e.g. "vfs_default"

  // Whether the VFS module of that name can be loaded: built in, or a file
  // "vfs/<name>.so" in the module folder.
  bool hasVfs(const std::string& name) const;
  std::string vfsPath(const std::string& name) const;
};

Result<SambaModules> sambaModules();

// Fails, naming the module file and its Debian package, when Samba's recycle
// module is not installed in the folder that `smbd -b` reports.
Status checkRecycleModule();
// The same for each of the named modules of samba-vfs-modules.
Status checkVfsModules(const std::vector<std::string>& names);

}  // namespace brindle::fileserver
