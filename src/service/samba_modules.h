// Where Samba looks for its loadable modules, and which are built in, as
// `smbd -b` reports them.
#pragma once

#include <string>
#include <vector>

#include "common/error.h"

struct SambaModules {
  std::string dir;                   // MODULESDIR
  std::vector<std::string> builtin;  // e.g. "vfs_default"

  // Whether the VFS module of that name can be loaded: built in, or a file
  // "vfs/<name>.so" in the module folder.
  bool hasVfs(const std::string& name) const;
  std::string vfsPath(const std::string& name) const;
};

Result<SambaModules> sambaModules();
