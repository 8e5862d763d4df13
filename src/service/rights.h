// The rights model shared by `access` and `check`: what one identity may do
// on one share, decided as Samba and the kernel decide it, from facts
// gathered beforehand (Samba's reading of the configuration, the account
// facts and the ACL of every folder on the way). Pure: the lookups it needs
// are handed in, so every decision can be tested with a table.
#pragma once

#include <sys/types.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "host/posix_acl.h"

namespace brindle::fileserver {

struct RightsIdentity {
  std::string name;
  uid_t uid = 0;
  gid_t gid = 0;  // primary group
  std::vector<gid_t> gids;
  bool anyMember = false;  // stands for a member of `gid` that no other entry matches
};

// One folder from "/" down to the share folder.
struct FolderFacts {
  std::string path;
  uid_t owner = 0;
  gid_t group = 0;
  PosixAcl acl;
  std::string error;  // why the folder could not be read; empty when read
  bool needsRoot = false;  // the error is a permission this process lacks
};

struct RightsFacts {
  // Samba: whether the share is served, and testparm's values for it.
  bool served = true;
  bool seen = true;
  std::map<std::string, std::string> params;  // the share's values in force ("valid users", ...)
  std::string mapToGuest;
  std::string guestAccount = "nobody";
  // Whether the identity has a Samba account; nothing when it cannot be known.
  std::optional<bool> smbAccount = true;
  bool anonymous = false;  // a guest login without an account
  // The folders on the way and the share folder; an error for the whole chain.
  std::vector<FolderFacts> folders;
  std::string folderError;
  // Lookups: a group's id by name, a user by name (with groups), names by id.
  std::function<std::optional<gid_t>(const std::string&)> groupId;
  std::function<std::optional<RightsIdentity>(const std::string&)> userNamed;
  std::function<std::string(uid_t)> userName;
  std::function<std::string(gid_t)> groupName;
};

enum class Right { none, read, write };

struct RightsVerdict {
  bool known = true;  // false: a source this process may not read decides
  Right right = Right::none;
  std::vector<std::string> reasons;  // "samba: ...", "disk: ...", in order
  std::string deciding;              // the reason that limited the right
};

// "read and write", "read only", "no access", or "unknown: needs root".
std::string rightText(const RightsVerdict& v);
std::string rightText(Right r);

// Through Samba (`facts.served` false: the share is not served over Samba).
RightsVerdict decideRights(const RightsIdentity& who, const RightsFacts& facts);
// The disk alone, for a share served without Samba.
RightsVerdict decideDiskRights(const RightsIdentity& who, const RightsFacts& facts);

}  // namespace brindle::fileserver
