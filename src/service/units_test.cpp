/*
 * Checks that units() gives one unit per stored protocol, in the table's Samba-first order,
 * whatever the stored order or duplicates; no protocols give no units.
 */
#include "service/units.h"

#include <gtest/gtest.h>

namespace brindle::fileserver {

TEST(Units, FollowTheEnabledProtocolsSambaFirst) {
  struct Case {
    std::vector<std::string> protocols;
    std::vector<std::string> units;
  };
  const Case cases[] = {
      {{}, {}},
      {{"smb"}, {"smbd"}},
      {{"nfs"}, {"nfs-server"}},
      {{"smb", "nfs"}, {"smbd", "nfs-server"}},
      {{"nfs", "smb"}, {"smbd", "nfs-server"}},
      {{"smb", "smb"}, {"smbd"}},
  };
  for (const Case& c : cases) {
    fsSettings s;
    s.protocols = c.protocols;
    EXPECT_EQ(units(s), c.units) << ::testing::PrintToString(c.protocols);
  }
}

}  // namespace brindle::fileserver
