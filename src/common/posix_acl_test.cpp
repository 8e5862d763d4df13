/*
 * Checks decideAccess against one folder ACL owned by uid 0 and group 10, and against a copy whose
 * mask is narrowed to r-x; then checks permText's letters.
 */
#include "common/posix_acl.h"

#include <gtest/gtest.h>

namespace brindle::fileserver {

namespace {

using T = AclEntry::Tag;
constexpr unsigned R = acl_perm::kRead, W = acl_perm::kWrite, X = acl_perm::kExecute;

// Folder owned by uid 0, group 10; alice 1001, bob 1002; team 20, staff 30.
const PosixAcl kAcl{{{T::UserObj, 0, R | W | X},
                     {T::User, 1001, R | X},
                     {T::User, 1003, R | W | X},
                     {T::GroupObj, 0, R | X},
                     {T::Group, 20, R | W | X},
                     {T::Group, 30, R | X},
                     {T::Mask, 0, R | W | X},
                     {T::Other, 0, 0}}};

TEST(DecideAccess, FollowsTheKernelsOrder) {
  struct Case {
    const char* what;
    PosixAcl acl;
    uid_t uid;
    std::vector<gid_t> gids;
    unsigned wanted;
    T tag;
    unsigned id;
    bool granted;
  };
  PosixAcl narrowMask = kAcl;
  // Index 6 is the Mask entry. Only masked entries, which are named users and groups, lose the
  // write bit.
  narrowMask.entries[6].perms = R | X;
  // The owner still gets W|X under the narrow mask. Uid 1001 is refused W|X by its own r-x entry,
  // even though group 20 holds rwx.
  const Case cases[] = {
      {"owner entry, no mask", narrowMask, 0, {10}, W | X, T::UserObj, 0, true},
      {"named user before any group", kAcl, 1001, {20}, W | X, T::User, 1001, false},
      {"named user reads", kAcl, 1001, {20}, R | X, T::User, 1001, true},
      {"group entry that grants wins", kAcl, 1002, {30, 20}, W | X, T::Group, 20, true},
      {"no matching group grants: the first one", kAcl, 1002, {30}, W | X, T::Group, 30, false},
      {"owning group matches through its gid", kAcl, 1002, {10}, R | X, T::GroupObj, 10, true},
      {"nothing matches: other", kAcl, 1002, {99}, R, T::Other, 0, false},
      {"mask cuts a named user", narrowMask, 1003, {}, W | X, T::User, 1003, false},
      {"mask cuts a group", narrowMask, 1002, {20}, W | X, T::Group, 20, false},
  };
  for (const Case& c : cases) {
    // Owner 0 and owning group 10 are fixed. The owning-group case expects id 10 because
    // decideAccess reports the file's group, not the 0 stored in the entry.
    const AclDecision d = decideAccess(c.acl, 0, 10, c.uid, c.gids, c.wanted);
    EXPECT_EQ(d.entry.tag, c.tag) << c.what;
    EXPECT_EQ(d.entry.id, c.id) << c.what;
    EXPECT_EQ(d.granted, c.granted) << c.what;
  }
}

TEST(PermText, Letters) {
  EXPECT_EQ(permText(R | W | X), "rwx");
  EXPECT_EQ(permText(R | X), "r-x");
  EXPECT_EQ(permText(0), "---");
}

}  // namespace

}  // namespace brindle::fileserver
