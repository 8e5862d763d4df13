#include "generate/traverse_entries.h"

#include <gtest/gtest.h>

namespace brindle::fileserver {

namespace {

constexpr uid_t kAnn = 1001, kBob = 1002, kCarl = 1003;
constexpr gid_t kStaff = 2000, kTeam = 2001, kOwning = 50;

// ann is in staff, carl in the owning group, bob in none.
TraverseFacts facts(unsigned groupPerms = 7, unsigned ownerPerms = 7) {
  TraverseFacts f;
  f.groupsOf = [](uid_t uid) -> std::vector<gid_t> {
    if (uid == kAnn) return {kAnn, kStaff};
    if (uid == kCarl) return {kCarl, kOwning};
    return {uid};
  };
  f.folder = [=](const std::string&) -> std::optional<FolderBase> { return FolderBase{0, kOwning, ownerPerms, groupPerms}; };
  return f;
}

NamedEntry user(uid_t id, bool write = false) { return {false, id, write}; }
NamedEntry group(gid_t id, bool write = false) { return {true, id, write}; }

std::string text(const TraverseMap& m) {
  std::string out;
  for (const auto& [folder, list] : m) {
    out += folder + ":";
    for (const NamedEntry& e : list) out += std::string(e.group ? " g" : " u") + std::to_string(e.id);
    out += "\n";
  }
  return out;
}

TEST(TraverseEntries, EveryFolderOnTheWayInsideTheOuterShare) {
  // docs holds team two levels down; whatever the list order.
  for (bool innerFirst : {false, true}) {
    std::vector<ShareTree> shares{{"/srv/docs", {user(kBob)}, false}, {"/srv/docs/a/team", {user(kAnn, true), user(kBob), group(kTeam)}, false}};
    if (innerFirst) std::swap(shares[0], shares[1]);
    const auto out = traverseEntries(shares, facts());
    const size_t outer = innerFirst ? 1 : 0;
    // bob passes through his own entry; ann and team need one each; staff
    // is not asked about (ann's entry of her own says it).
    EXPECT_EQ(text(out[outer]), "/srv/docs: u1001 g2001\n/srv/docs/a: u1001 g2001\n") << innerFirst;
    EXPECT_TRUE(out[1 - outer].empty());
  }
}

TEST(TraverseEntries, NoEntryWhereTheOuterEntriesLetThePrincipalPass) {
  struct Case {
    const char* name;
    std::vector<NamedEntry> outer;
    bool guest;
    unsigned groupPerms;
    NamedEntry inner;
    bool wanted;
  };
  const Case cases[] = {
      {"user named outside", {user(kAnn)}, false, 7, user(kAnn), false},
      {"user through a named group", {group(kStaff)}, false, 7, user(kAnn), false},
      // An own entry would take the group's r-x away on the outer folder.
      {"user through a group, read outside", {group(kStaff, true)}, false, 7, user(kAnn, true), false},
      {"user through the owning group", {}, false, 7, user(kCarl), false},
      {"owning group without x", {}, false, 6, user(kCarl), true},
      {"guest share lets everybody pass", {}, true, 0, user(kBob), false},
      {"guest share, group", {}, true, 0, group(kTeam), false},
      {"user unknown to the outer share", {user(kAnn)}, false, 0, user(kBob), true},
      {"group named outside", {group(kTeam)}, false, 0, group(kTeam), false},
      {"group not named outside", {group(kStaff)}, false, 0, group(kTeam), true},
      {"the owning group itself", {}, false, 5, group(kOwning), false},
  };
  for (const Case& c : cases) {
    const std::vector<ShareTree> shares{{"/srv/o", c.outer, c.guest}, {"/srv/o/i", {c.inner}, false}};
    const auto out = traverseEntries(shares, facts(c.groupPerms));
    EXPECT_EQ(!out[0].empty(), c.wanted) << c.name;
  }
}

TEST(TraverseEntries, TheDeepestShareAroundAFolderSetsItsEntries) {
  // a holds b, b holds c: c's users need x on b's folder from b's walk, on
  // a's folder from a's; nothing above a (not kept here).
  const std::vector<ShareTree> shares{{"/srv/a", {}, false}, {"/srv/a/b", {}, false}, {"/srv/a/b/c", {user(kBob)}, false}};
  const auto out = traverseEntries(shares, facts(0));
  EXPECT_EQ(text(out[0]), "/srv/a: u1002\n");
  EXPECT_EQ(text(out[1]), "/srv/a/b: u1002\n");
  EXPECT_TRUE(out[2].empty());
  // A share beside, not around: nothing.
  const std::vector<ShareTree> apart{{"/srv/ab", {}, false}, {"/srv/a/b", {user(kBob)}, false}};
  for (const TraverseMap& m : traverseEntries(apart, facts(0))) EXPECT_TRUE(m.empty());
}

TEST(TraverseEntries, TheWalkedAclAndTheDigest) {
  const ShareTree tree{"/srv/o", {user(kAnn), user(kAnn, true), group(kTeam)}, false};
  const PosixAcl acl = walkedFolderAcl(tree, FolderBase{0, kOwning, 7, 5}, {user(kBob), user(kAnn)});
  std::string got;
  for (const AclEntry& e : acl.entries) got += std::to_string(static_cast<int>(e.tag)) + ":" + std::to_string(e.id) + ":" + permText(e.perms) + " ";
  // ann once, with write (the later entry); bob --x; ann keeps rwx.
  EXPECT_EQ(got, "0:0:rwx 2:0:r-x 1:1001:rwx 3:2001:r-x 1:1002:--x 4:0:rwx 5:0:--- ");
  TraverseMap a{{"/srv/o", {user(kBob)}}}, b{{"/srv/o", {group(kBob)}}};
  EXPECT_EQ(traverseDigest(a), traverseDigest(a));
  EXPECT_NE(traverseDigest(a), traverseDigest(b));
  EXPECT_EQ(traverseDigest(a).size(), 16u);
}

}  // namespace

}  // namespace brindle::fileserver
