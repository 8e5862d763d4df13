// The rows agree with themselves: an id typed on the command line finds its
// key, and a chosen default is one of the values that may be chosen.
#include "store/setting_table.h"

#include <gtest/gtest.h>

#include "store/settings.h"

namespace brindle::fileserver {

TEST(SettingTable, IdsNameTheirKeysAndDefaultsAreAllowed) {
  for (const GlobalSetting& row : kGlobalSettings) {
    if (!row.id.empty()) {
      EXPECT_EQ(normaliseKey(row.id), row.key);
    }
    EXPECT_EQ(findGlobalSetting(row.key), &row);
    if (row.kind == SettingKind::Choice) {
      EXPECT_TRUE(isOffered(row.choices, row.defaultValue)) << row.key;
    }
  }
  for (const ShareSetting& row : kShareSettings) {
    EXPECT_EQ(normaliseKey(row.id), row.key);
    EXPECT_EQ(findShareSetting(row.key), &row);
    if (row.kind == ShareKind::Choice) {
      EXPECT_TRUE(isAllowedValue(row.allowed, row.defaultValue)) << row.key;
    }
  }
  EXPECT_EQ(findGlobalSetting("PATH"), nullptr);
  EXPECT_EQ(findShareSetting("ACCESS"), nullptr);
}

TEST(SettingTable, ListedValuesMatchWhole) {
  EXPECT_TRUE(isOffered("4\tNFSv4 only\n3,4\tNFSv3 and v4", "3,4"));
  EXPECT_FALSE(isOffered("4\tNFSv4 only\n3,4\tNFSv3 and v4", "3"));
  EXPECT_FALSE(isOffered("4\tNFSv4 only", "NFSv4 only"));
  EXPECT_FALSE(isOffered("", ""));
  EXPECT_TRUE(isAllowedValue("yes|no|", ""));
  EXPECT_FALSE(isAllowedValue("yes|no", ""));
  EXPECT_FALSE(isAllowedValue("yes|no", "ye"));
  EXPECT_TRUE(isAllowedValue("root|all|none", "none"));
}

}  // namespace brindle::fileserver
