/*
 * Checks the parser on pdbedit -L -v blocks built to its layout and read at a fixed kNow. It also
 * checks the letter-case rules of sambaLoginUser and checkSambaName.
 */
#include "accounts/samba_accounts.h"

#include <gtest/gtest.h>

namespace brindle::fileserver {

namespace {

// One account's block: the dashed line has no colon and is skipped, and the NT username line has
// an empty value.
std::string block(const std::string& name, const std::string& flags, const std::string& mustChange,
                  const std::string& kickoff) {
  return "---------------\nUnix username:        " + name + "\nNT username:          \nAccount Flags:        [" +
         flags + "]\nKickoff time:         " + kickoff + "\nPassword last set:    0\nPassword must change: " +
         mustChange + "\n";
}

// 2026-12-17 00:00:00 UTC
constexpr std::time_t kNow = 1797465600;

}  // namespace

TEST(SambaAccounts, FlagsAndTimes) {
  // carl's "0" times are at the epoch, so both have passed. Dan's must-change time is before kNow
  // and his kickoff time after it, so only the password has expired.
  const auto accounts = parseSambaAccounts(
      block("ann", "U          ", "never", "Wed, 06 Feb 2036 15:06:39 UTC") +
          block("bob", "DU         ", "never", "never") + block("carl", "UL         ", "0", "0") +
          block("Dan", "U          ", "Tue, 01 Dec 2026 10:00:00 UTC", "Fri, 01 Jan 2027 10:00:00 UTC"),
      kNow);
  ASSERT_EQ(accounts.size(), 4u);
  EXPECT_EQ(sambaLoginBlock(accounts[0]), std::nullopt);
  EXPECT_EQ(sambaLoginBlock(accounts[1]), "the Samba account bob is disabled");
  EXPECT_TRUE(accounts[2].locked);
  EXPECT_TRUE(accounts[2].accountExpired);
  EXPECT_TRUE(accounts[2].passwordExpired);
  EXPECT_FALSE(accounts[3].accountExpired);
  EXPECT_EQ(sambaLoginBlock(accounts[3]), "the Samba password of Dan has expired and must be changed first");
  // The lookup ignores letter case, returning the name as Samba keeps it.
  EXPECT_EQ(sambaAccountFor(accounts, "dan")->name, "Dan");
  EXPECT_EQ(sambaAccountFor(accounts, "eve"), std::nullopt);
}

TEST(SambaAccounts, LoginNamesTriedInLowerCaseFirst) {
  EXPECT_EQ(sambaLoginUser("Lee", {"Lee"}), "Lee");
  EXPECT_EQ(sambaLoginUser("Lee", {"Lee", "lee"}), "lee");
  EXPECT_EQ(sambaLoginUser("max", {"Max", "max"}), "max");
}

TEST(SambaAccounts, NamesThatSambaWouldTakeForAnother) {
  EXPECT_TRUE(checkSambaName("max", {"ann"}, {"max", "ann"}));
  EXPECT_TRUE(checkSambaName("Lee", {}, {"Lee"}));
  // A Samba name identical to the new one is not a conflict; only names differing in letter case
  // alone are.
  EXPECT_TRUE(checkSambaName("max", {"max"}, {"max"}));  // enabling the same account again
  EXPECT_EQ(checkSambaName("max", {"Max"}, {"max"}).error().message(),
            "the Samba account \"Max\" differs from \"max\" only in letter case, which Samba ignores: it would be "
            "overwritten");
  // Both system users exist, so the lower-case one is the one Samba would use for either login.
  EXPECT_EQ(checkSambaName("Lee", {}, {"Lee", "lee"}).error().message(),
            "the system user \"lee\" differs from \"Lee\" only in letter case: Samba would log both in as \"lee\"");
}

}  // namespace brindle::fileserver
