/*
 * Table tests for the sharing name and comment rules, comparing each typed name or passwd row
 * against the expected results.
 */
#include "accounts/sharing_account.h"

#include <gtest/gtest.h>

namespace brindle::fileserver {

// "Share-x" shows the prefix test is case-sensitive; "share-" alone already counts as a sharing
// group name.
TEST(SharingAccount, GroupNames) {
  const struct {
    std::string typed;
    bool sharing;
    std::string group, added;  // what the name stands for; what group-add makes
  } cases[] = {
      {"team", false, "share-team", "share-team"},
      {"share-team", true, "share-team", "share-team"},
      {"fileshare", true, "fileshare", "share-fileshare"},
      {"share-", true, "share-", "share-"},
      {"shares", false, "share-shares", "share-shares"},
      {"Share-x", false, "share-Share-x", "share-Share-x"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(isSharingGroupName(c.typed), c.sharing) << c.typed;
    EXPECT_EQ(sharingGroup(c.typed), c.group) << c.typed;
    EXPECT_EQ(newSharingGroup(c.typed), c.added) << c.typed;
  }
}

// eve fails because the comment must equal the marker exactly, and the short row fails because it
// has no field 4.
TEST(SharingAccount, UsersByComment) {
  const struct {
    Row row;
    bool sharing;
  } cases[] = {
      {{"ann", "x", "1001", "1001", "Brindle file sharing user", "/nonexistent", "/usr/sbin/nologin"}, true},
      {{"bob", "x", "1002", "1002", "Bob,,,", "/home/bob", "/bin/bash"}, false},
      {{"eve", "x", "1003", "1003", "Brindle file sharing user,extra"}, false},
      {{"short", "x", "1004", "1004"}, false},
  };
  for (const auto& c : cases) EXPECT_EQ(isSharingUser(c.row), c.sharing) << c.row[0];
}

}  // namespace brindle::fileserver
