// Reading POSIX ACLs with libacl, and the kernel's rule for which entry
// decides a process's access.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

#include "common/error.h"

namespace brindle::fileserver {

namespace acl_perm {
inline constexpr unsigned kRead = 4;
inline constexpr unsigned kWrite = 2;
inline constexpr unsigned kExecute = 1;
}  // namespace acl_perm

struct AclEntry {
  enum class Tag { UserObj, User, GroupObj, Group, Mask, Other };
  Tag tag;
  unsigned id = 0;     // uid of a User entry, gid of a Group entry
  unsigned perms = 0;  // acl_perm bits
};

struct PosixAcl {
  std::vector<AclEntry> entries;

  // The permissions of the entry without qualifier (owner, owning group,
  // mask, other), if present.
  std::optional<unsigned> perms(AclEntry::Tag tag) const;
};

// The access ACL of a file, or the default ACL of a folder (no entries when
// the folder has none). Symbolic links are followed.
Result<PosixAcl> readAcl(const std::string& path, bool defaultAcl = false);

// "rwx", "r-x", ...
std::string permText(unsigned perms);

// The entry that decides whether a process gets `wanted` on a file, as the
// kernel checks it: the owner entry, else a named user entry, else the group
// entries that match (owning group and named groups; the access is granted
// when one of them holds all of `wanted` after the mask), else other.
struct AclDecision {
  AclEntry entry{AclEntry::Tag::Other};  // the deciding entry (for groups: the granting one, or the first)
  unsigned perms = 0;            // its permissions after the mask
  std::optional<unsigned> mask;  // the mask, when it applied to the entry
  bool granted = false;
};
AclDecision decideAccess(const PosixAcl& acl, uid_t owner, gid_t group, uid_t uid, const std::vector<gid_t>& gids,
                         unsigned wanted);

}  // namespace brindle::fileserver
