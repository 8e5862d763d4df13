/*
 * Checks the order of grants, which principal is refused first, the permission bit values and the
 * exact match that GUEST needs.
 */
#include "generate/acl_entries.h"

#include <gtest/gtest.h>

namespace brindle::fileserver {

TEST(AclEntries, GrantsInTheOrderTheyAreSet) {
  // WRITE comes first in the values, yet its grants follow READ's; double spaces and tabs both
  // split words, and ann is in both lists.
  const share sh{"s", {{"WRITE", "@staff  ann"}, {"READ", "ann\tbob @ro"}, {"GUEST", "read"}}};
  auto grants = aclGrants(sh);
  ASSERT_TRUE(grants) << grants.error().message();
  std::vector<std::string> got;
  for (const AclGrant& g : *grants) got.push_back(g.principal.word() + (g.write ? " w" : " r"));
  // ann gets a read grant and then a write one, which is set later.
  EXPECT_EQ(got, (std::vector<std::string>{"ann r", "bob r", "@ro r", "@staff w", "ann w"}));
  EXPECT_TRUE(hasGuestRead(sh));
}

TEST(AclEntries, Refusals) {
  const struct {
    Values values;
    std::string error;
  } cases[] = {
      {{{"READ", "ann @"}}, R"(invalid principal "@")"},
      {{{"WRITE", "@@staff"}}, R"(invalid principal "@@staff")"},
      {{{"READ", "1001"}}, R"(invalid principal "1001")"},
      {{{"WRITE", "bad!"}, {"READ", "bad?"}}, R"(invalid principal "bad?")"},  // READ first
  };
  for (const auto& c : cases) {
    auto grants = aclGrants(share{"s", c.values});
    ASSERT_FALSE(grants) << c.error;
    EXPECT_EQ(grants.error().message(), c.error);
  }
}

TEST(AclEntries, PermissionBits) {
  EXPECT_EQ(grantPerms(false, false), 04u);
  EXPECT_EQ(grantPerms(false, true), 05u);
  EXPECT_EQ(grantPerms(true, false), 06u);
  EXPECT_EQ(grantPerms(true, true), 07u);
  EXPECT_EQ(otherPerms(true, false), 04u);
  EXPECT_EQ(otherPerms(true, true), 05u);
  EXPECT_EQ(otherPerms(false, true), 0u);
  // Only exactly "read" gives guest read: empty, other words and other case do not.
  for (const char* guest : {"", "no", "Read", "yes"}) EXPECT_FALSE(hasGuestRead(share{"s", {{"GUEST", guest}}})) << guest;
}

}  // namespace brindle::fileserver
