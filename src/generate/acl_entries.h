// The named ACL entries a share's READ and WRITE lists give, in the order
// they are set: READ first, then WRITE, so a principal named in both ends up
// with the WRITE permissions.
#pragma once

#include <string>
#include <vector>

#include "common/error.h"
#include "store/settings.h"

struct AclGrant {
  bool group = false;
  std::string name;               // without the "@"
  std::string permission;         // access entry: "rX" or "rwX"
  std::string defaultPermission;  // default entry: "rx" or "rwx"
  bool write = false;             // from the WRITE list
};

// Fails with "invalid principal %q" for a word that is no acceptable name.
Result<std::vector<AclGrant>> aclGrants(const share& sh);
// "o::rX" for a guest share, otherwise "o::---".
std::string otherEntry(const share& sh);
