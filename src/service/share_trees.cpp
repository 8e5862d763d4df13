/*
 * For each share, resolves its folder and ACL grants and turns each named principal into a uid or
 * gid through the account lookup. The shares that resolved are then passed to traverseEntries
 * together. Both result vectors have one slot per share: trees is empty and traverse is a default
 * map where the folder or grants failed.
 */
#include "service/share_trees.h"

#include "generate/acl_entries.h"
#include "store/share_folder.h"

namespace brindle::fileserver {

ShareTrees shareTrees(const fsSettings& s, AccountLookup& accounts) {
  ShareTrees out;
  std::vector<ShareTree> present;
  std::vector<size_t> index;
  for (size_t i = 0; i < s.shares.size(); ++i) {
    const share& sh = s.shares[i];
    out.trees.emplace_back();
    auto folder = shareFolder(sh.value("PATH"));
    auto grants = aclGrants(sh);
    // The slot pushed above stays empty for this share.
    if (!folder || !grants) continue;
    ShareTree tree{*folder, {}, hasGuestRead(sh)};
    for (const AclGrant& g : *grants) {
      if (g.principal.group) {
        // A principal the lookup cannot find is dropped.
        if (auto a = accounts.group(g.principal.name)) tree.named.push_back(NamedEntry{true, a->gid, g.write});
      } else if (auto a = accounts.user(g.principal.name)) {
        tree.named.push_back(NamedEntry{false, a->uid, g.write});
      }
    }
    out.trees.back() = tree;
    present.push_back(std::move(tree));
    index.push_back(i);
  }
  TraverseFacts facts;
  facts.groupsOf = [&](uid_t uid) -> std::vector<gid_t> {
    // The user is looked up by the uid written in decimal, and an unknown uid gets no groups.
    const auto u = accounts.user(std::to_string(uid));
    return u ? accounts.groupIds(*u) : std::vector<gid_t>{};
  };
  facts.folder = folderBaseOnDisk;
  std::vector<TraverseMap> found = traverseEntries(present, facts);
  out.traverse.resize(s.shares.size());
  // index[k] is the share index of present[k], so each traverse map goes back to the share it
  // belongs to.
  for (size_t k = 0; k < index.size(); ++k) out.traverse[index[k]] = std::move(found[k]);
  return out;
}

}  // namespace brindle::fileserver
