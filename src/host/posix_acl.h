// POSIX ACLs: their entries, the kernel's form of them (the value of the
// system.posix_acl_* extended attributes, the one place where entries are
// read and written), and the kernel's rule for which entry decides a
// process's access.
#pragma once

#include <sys/types.h>

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/error.h"

namespace brindle::fileserver {

namespace acl_perm {
inline constexpr unsigned kRead = 4;
inline constexpr unsigned kWrite = 2;
inline constexpr unsigned kExecute = 1;
}  // namespace acl_perm

struct AclEntry {
  // In the order the kernel keeps entries in.
  enum class Tag { UserObj, User, GroupObj, Group, Mask, Other };
  Tag tag;
  unsigned id = 0;     // uid of a User entry, gid of a Group entry
  unsigned perms = 0;  // acl_perm bits
  auto operator<=>(const AclEntry&) const = default;
};

struct PosixAcl {
  std::vector<AclEntry> entries;

  // The permissions of the entry without qualifier (owner, owning group,
  // mask, other), if present.
  std::optional<unsigned> perms(AclEntry::Tag tag) const;
};

// The names of the extended attributes that hold an access ACL and a
// folder's default ACL.
inline constexpr const char* kAccessAclXattr = "system.posix_acl_access";
inline constexpr const char* kDefaultAclXattr = "system.posix_acl_default";

// Parses the kernel's form of an ACL into `out` (cleared first, entries in
// the order given); false when the text is not one.
bool parseAclXattr(std::string_view raw, std::vector<AclEntry>& out);
// The kernel's form of entries, which must be in the kernel's order (sorted).
std::string aclXattr(const std::vector<AclEntry>& entries);
// The ACL that a file without extended entries has: its mode.
std::vector<AclEntry> aclFromMode(mode_t mode);

// Reads the kernel's form of an ACL (`name`: one of the two above) whole into
// `buf`: through `fd` alone when `path` is null; through `path` in the open
// folder `fd` when both are given, never following a link in its last place
// and without opening the entry; through `path` alone when `fd` is -1,
// following a link in its last place only when `follow`. Returns its size,
// or -1 with errno set (ENODATA: the entry has none).
ssize_t getAclXattr(int fd, const char* path, bool follow, const char* name, std::string& buf);
// One attribute of `entry` in the open folder `dirFd` through the folder's
// /proc path, never following a link in the last place: what kernels before
// getxattrat (Linux 6.13) use. Returns the size, or -1 with errno set.
ssize_t getXattrThroughProc(int dirFd, const char* entry, const char* name, char* b, size_t size);

// The access ACL of a file, or the default ACL of a folder (no entries when
// the folder has none). Symbolic links are followed.
Result<PosixAcl> readAcl(const std::string& path, bool defaultAcl = false);
// The same through an open descriptor (`fd`, `path` null), or through the
// name `path` in the open folder `fd`, without following a link in its last
// place. An entry without extended entries has the access ACL of its `mode`.
// Fails with the system's error number, which the caller names the entry in.
std::expected<PosixAcl, int> readAclAt(int fd, const char* path, bool defaultAcl, mode_t mode);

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
