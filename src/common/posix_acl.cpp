/*
 * Reads a file's POSIX ACL through libacl into a list of tagged entries, and applies the kernel's
 * order of checks to pick the entry that governs a process. readAcl copies libacl's entries, and
 * decideAccess scans that list in passes: owner, named user, groups, then other. permText prints a
 * permission set as letters.
 */
#include "common/posix_acl.h"

#include <acl/libacl.h>
#include <sys/acl.h>

#include <algorithm>
#include <cerrno>

namespace brindle::fileserver {

namespace {

// Maps libacl's tags to AclEntry tags; any other tag gives nothing, and readAcl skips that entry.
std::optional<AclEntry::Tag> tagOf(acl_tag_t t) {
  switch (t) {
    case ACL_USER_OBJ: return AclEntry::Tag::UserObj;
    case ACL_USER: return AclEntry::Tag::User;
    case ACL_GROUP_OBJ: return AclEntry::Tag::GroupObj;
    case ACL_GROUP: return AclEntry::Tag::Group;
    case ACL_MASK: return AclEntry::Tag::Mask;
    case ACL_OTHER: return AclEntry::Tag::Other;
    default: return std::nullopt;
  }
}

// Frees what libacl hands out on every way out.
struct AclFree {
  void* p;
  ~AclFree() {
    if (p != nullptr) acl_free(p);
  }
};

}  // namespace

std::optional<unsigned> PosixAcl::perms(AclEntry::Tag tag) const {
  for (const AclEntry& e : entries) {
    if (e.tag == tag) return e.perms;
  }
  return std::nullopt;
}

Result<PosixAcl> readAcl(const std::string& path, bool defaultAcl) {
  acl_t acl = acl_get_file(path.c_str(), defaultAcl ? ACL_TYPE_DEFAULT : ACL_TYPE_ACCESS);
  if (acl == nullptr) return fail(systemError("read ACL of " + path, errno));
  AclFree guard{acl};

  PosixAcl out;
  acl_entry_t entry;
  // The loop runs while acl_get_entry returns 1, asking for the first entry once and for the next
  // one after that.
  for (int which = ACL_FIRST_ENTRY; acl_get_entry(acl, which, &entry) == 1; which = ACL_NEXT_ENTRY) {
    acl_tag_t t;
    acl_permset_t set;
    if (acl_get_tag_type(entry, &t) != 0 || acl_get_permset(entry, &set) != 0) {
      return fail(systemError("read ACL of " + path, errno));
    }
    const std::optional<AclEntry::Tag> tag = tagOf(t);
    if (!tag) continue;
    AclEntry e{*tag};
    if (t == ACL_USER || t == ACL_GROUP) {
      // The qualifier is a separate copy allocated by libacl, so it gets its own guard, freed at
      // the end of this block.
      void* q = acl_get_qualifier(entry);
      if (q == nullptr) return fail(systemError("read ACL of " + path, errno));
      AclFree qualifier{q};
      e.id = t == ACL_USER ? *static_cast<uid_t*>(q) : *static_cast<gid_t*>(q);
    }
    // Each permission in the set adds its acl_perm bit; read and execute give 4 | 1 = 5.
    e.perms = (acl_get_perm(set, ACL_READ) == 1 ? acl_perm::kRead : 0) |
              (acl_get_perm(set, ACL_WRITE) == 1 ? acl_perm::kWrite : 0) |
              (acl_get_perm(set, ACL_EXECUTE) == 1 ? acl_perm::kExecute : 0);
    out.entries.push_back(e);
  }
  return out;
}

std::string permText(unsigned perms) {
  std::string s = "---";
  if (perms & acl_perm::kRead) s[0] = 'r';
  if (perms & acl_perm::kWrite) s[1] = 'w';
  if (perms & acl_perm::kExecute) s[2] = 'x';
  return s;
}

AclDecision decideAccess(const PosixAcl& acl, uid_t owner, gid_t group, uid_t uid, const std::vector<gid_t>& gids,
                         unsigned wanted) {
  const std::optional<unsigned> mask = acl.perms(AclEntry::Tag::Mask);
  // Builds the result for the deciding entry. When masked is set, the ACL's mask (if any) is ANDed
  // in: entry rwx under mask r-x gives r-x, and W|X is refused because 5 & 3 is 1, not 3.
  auto decided = [&](const AclEntry& e, bool masked) {
    AclDecision d;
    d.entry = e;
    d.mask = masked ? mask : std::nullopt;
    d.perms = d.mask ? e.perms & *d.mask : e.perms;
    d.granted = (d.perms & wanted) == wanted;
    return d;
  };

  for (const AclEntry& e : acl.entries) {
    // The owner entry decides for the owner alone and is never masked.
    if (e.tag == AclEntry::Tag::UserObj && uid == owner) return decided(e, false);
  }
  for (const AclEntry& e : acl.entries) {
    if (e.tag == AclEntry::Tag::User && e.id == uid) return decided(e, true);
  }
  std::optional<AclDecision> first;
  for (const AclEntry& e : acl.entries) {
    const bool owning = e.tag == AclEntry::Tag::GroupObj;
    if (!owning && e.tag != AclEntry::Tag::Group) continue;
    const gid_t gid = owning ? group : e.id;
    if (std::find(gids.begin(), gids.end(), gid) == gids.end()) continue;
    // The owning-group entry is reported with the file's group as its id, so callers see which gid
    // matched.
    AclDecision d = decided(owning ? AclEntry{e.tag, gid, e.perms} : e, true);
    if (d.granted) return d;
    if (!first) first = d;
  }
  // No matching group granted the access, so the first matching group decides, with a refusal.
  if (first) return *first;
  for (const AclEntry& e : acl.entries) {
    if (e.tag == AclEntry::Tag::Other) return decided(e, false);
  }
  // An ACL without an Other entry refuses everything.
  AclDecision none;
  none.entry = AclEntry{AclEntry::Tag::Other};
  return none;
}

}  // namespace brindle::fileserver
