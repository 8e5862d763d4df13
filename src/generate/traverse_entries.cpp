/*
 * Computes the traverse entries each share's walk must set. For each share it climbs from its
 * parent folder upward; at each folder the deepest share holding it owns that folder's walk, and
 * the ACL that walk gives without traverse entries is checked with decideAccess for execute access
 * by each principal of the inner share. Principals that fail get an entry in the owning share's
 * map. walkedFolderAcl builds the ACL, folderBaseOnDisk reads a folder's base from disk, and
 * traverseDigest hashes a finished map.
 */
#include "generate/traverse_entries.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "common/files.h"
#include "generate/acl_entries.h"

namespace brindle::fileserver {

namespace {

using acl_perm::kExecute;

// The write flag is ignored: a principal is its kind and id.
bool isSameEntry(const NamedEntry& a, const NamedEntry& b) { return a.group == b.group && a.id == b.id; }

// The share whose walk comes last for `folder`: the deepest share folder
// holding it.
std::optional<size_t> lastWalker(const std::vector<ShareTree>& shares, const std::string& folder) {
  std::optional<size_t> best;
  for (size_t i = 0; i < shares.size(); ++i) {
    if (!isSameOrInside(folder, shares[i].folder)) continue;
    // Every candidate holds the folder, so the longest folder string is the deepest; on a tie the
    // first share in the list is kept.
    if (!best || shares[i].folder.size() > shares[*best].folder.size()) best = i;
  }
  return best;
}

// Whether a member of the group, matched by no other entry, passes.
bool isGroupLetThrough(const PosixAcl& acl, const FolderBase& base, gid_t gid) {
  // A uid of -1 matches no user entry, so only the group's own entries and the owning group
  // decide.
  return (decideAccess(acl, base.owner, base.group, static_cast<uid_t>(-1), {gid}, kExecute).granted);
}

}  // namespace

PosixAcl walkedFolderAcl(const ShareTree& tree, const FolderBase& base, const std::vector<NamedEntry>& traverse) {
  // Erasing before pushing moves a repeated principal to the place of its last entry: ann, ann
  // with write, team gives ann with write, then team.
  std::vector<NamedEntry> named;  // a later entry for the same principal wins
  for (const NamedEntry& n : tree.named) {
    std::erase_if(named, [&](const NamedEntry& x) { return isSameEntry(x, n); });
    named.push_back(n);
  }
  PosixAcl acl;
  acl.entries.push_back({AclEntry::Tag::UserObj, 0, base.ownerPerms});
  acl.entries.push_back({AclEntry::Tag::GroupObj, 0, base.groupPerms});
  // The mask is the union of the group permissions and every named entry, added only when named or
  // traverse entries exist beyond the two base entries.
  unsigned mask = base.groupPerms;
  for (const NamedEntry& n : named) {
    const unsigned perms = grantPerms(n.write, true);
    acl.entries.push_back({n.group ? AclEntry::Tag::Group : AclEntry::Tag::User, n.id, perms});
    mask |= perms;
  }
  for (const NamedEntry& t : traverse) {
    // A principal with its own entry keeps it, since that entry already carries at least x.
    if (std::any_of(named.begin(), named.end(), [&](const NamedEntry& n) { return isSameEntry(n, t); })) continue;
    acl.entries.push_back({t.group ? AclEntry::Tag::Group : AclEntry::Tag::User, t.id, kExecute});
    mask |= kExecute;
  }
  if (acl.entries.size() > 2) acl.entries.push_back({AclEntry::Tag::Mask, 0, mask});
  acl.entries.push_back({AclEntry::Tag::Other, 0, otherPerms(tree.guest, true)});
  return acl;
}

std::vector<TraverseMap> traverseEntries(const std::vector<ShareTree>& shares, const TraverseFacts& facts) {
  std::vector<TraverseMap> out(shares.size());
  for (const ShareTree& inner : shares) {
    // The loop stops before reaching the share's own folder; the check at the bottom ends it at
    // the root.
    for (std::string folder = dirName(inner.folder); folder != inner.folder; folder = dirName(folder)) {
      const auto walker = lastWalker(shares, folder);
      if (!walker) break;  // above every share kept here
      const auto base = facts.folder(folder);
      // An unreadable folder gets no entries, but the climb goes on above it.
      if (base) {
        const PosixAcl acl = walkedFolderAcl(shares[*walker], *base, {});
        std::vector<NamedEntry>& entries = out[*walker][folder];
        for (const NamedEntry& p : inner.named) {
          auto same = [&](const NamedEntry& e) { return isSameEntry(e, p); };
          // A principal already recorded here by another inner share is not checked again.
          if (std::any_of(entries.begin(), entries.end(), same)) continue;
          const bool passes = p.group ? isGroupLetThrough(acl, *base, p.id)
                                      : decideAccess(acl, base->owner, base->group, p.id, facts.groupsOf(p.id), kExecute)
                                            .granted;
          if (!passes) entries.push_back(NamedEntry{p.group, p.id, false});
        }
        // Sorting users before groups, then by id, gives one order for one set of entries whatever
        // the order of the shares, so the digest stays the same.
        std::sort(entries.begin(), entries.end(),
                  [](const NamedEntry& a, const NamedEntry& b) { return std::tie(a.group, a.id) < std::tie(b.group, b.id); });
        // Looking the folder up above created its key; an empty list is removed so the map holds
        // only folders that need entries.
        if (entries.empty()) out[*walker].erase(folder);
      }
      if (folder == "/") break;
    }
  }
  return out;
}

std::optional<FolderBase> folderBaseOnDisk(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  // Owner permissions come from mode bits 6 to 8, the group's from bits 3 to 5; an ACL replaces
  // both, and its mask narrows the group's.
  FolderBase base{st.st_uid, st.st_gid, (st.st_mode >> 6) & 7u, (st.st_mode >> 3) & 7u};
  if (auto acl = readAcl(path)) {
    if (auto owner = acl->perms(AclEntry::Tag::UserObj)) base.ownerPerms = *owner;
    if (auto group = acl->perms(AclEntry::Tag::GroupObj)) base.groupPerms = *group;
    if (auto mask = acl->perms(AclEntry::Tag::Mask)) base.groupPerms &= *mask;
  }
  return base;
}

std::string traverseDigest(const TraverseMap& entries) {
  uint64_t hash = 0xcbf29ce484222325ull;  // FNV-1a
  auto add = [&](std::string_view bytes) {
    for (unsigned char c : bytes) hash = (hash ^ c) * 0x100000001b3ull;
    // A zero byte after each field keeps "ab" then "c" from hashing like "a" then "bc".
    hash = (hash ^ 0) * 0x100000001b3ull;
  };
  for (const auto& [folder, list] : entries) {
    add(folder);
    for (const NamedEntry& e : list) add((e.group ? "g" : "u") + std::to_string(e.id));
  }
  // Sixteen hex digits plus the terminating null.
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
  return text;
}

}  // namespace brindle::fileserver
