/*
 * Checks how plain and Samba list words split into a group flag and a name, and looks up accounts
 * on the running host.
 */
#include "host/principal.h"

#include <gtest/gtest.h>

namespace brindle::fileserver {

TEST(Principal, Words) {
  const struct {
    std::string word;
    bool group;
    std::string name;
    bool sambaGroup;  // read as a word of a Samba list
    std::string sambaName;
  } cases[] = {
      {"alice", false, "alice", false, "alice"},
      {"@staff", true, "staff", true, "staff"},
      {"@", true, "", true, ""},
      {"@@staff", true, "@staff", true, "@staff"},  // only one "@" is dropped
      {"+staff", false, "+staff", true, "staff"},
      {"&staff", false, "&staff", true, "staff"},
      {"pc$", false, "pc$", false, "pc$"},
      {"a@b", false, "a@b", false, "a@b"},
      {"", false, "", false, ""},
  };
  // word() round-trips every case for principal, since it strips and restores only the "@"; the
  // Samba marks + and & do not make a group there.
  for (const auto& c : cases) {
    const Principal p = principal(c.word);
    EXPECT_EQ(p.group, c.group) << c.word;
    EXPECT_EQ(p.name, c.name) << c.word;
    EXPECT_EQ(p.word(), c.word);
    const Principal samba = sambaListPrincipal(c.word);
    EXPECT_EQ(samba.group, c.sambaGroup) << c.word;
    EXPECT_EQ(samba.name, c.sambaName) << c.word;
  }
  EXPECT_EQ(principal("@g").database(), "group");
  EXPECT_EQ(principal("u").database(), "passwd");
  EXPECT_EQ(principal("@g").kind(), "group");
  EXPECT_EQ(principal("u").kind(), "user");
}

TEST(Principal, AccountExists) {
  // Relies on the host having a root user and a root group, and on neither xq name existing.
  EXPECT_TRUE(hasAccount(principal("root")));
  EXPECT_TRUE(hasAccount(principal("@root")));
  EXPECT_FALSE(hasAccount(principal("no-such-user-xq")));
  EXPECT_FALSE(hasAccount(principal("@no-such-group-xq")));
}

}  // namespace brindle::fileserver
