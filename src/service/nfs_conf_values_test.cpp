#include "service/nfs_conf_values.h"

#include <gtest/gtest.h>

namespace brindle::fileserver {

TEST(NfsConfValues, DumpAndFileForms) {
  const auto v = parseNfsConf("# x\n[nfsd]\nvers3=n\n[Mountd]\n port = 20048\n\n[nfsd]\n vers3 = yes\n");
  ASSERT_EQ(v.size(), 3u);
  EXPECT_EQ(v[1].section, "mountd");
  EXPECT_EQ(v[1].key, "port");
  EXPECT_EQ(v[1].value, "20048");
  EXPECT_EQ(v[2].value, "yes");
  EXPECT_TRUE(sameNfsConfValue("y", "Yes"));
  EXPECT_TRUE(sameNfsConfValue("off", "n"));
  EXPECT_FALSE(sameNfsConfValue("y", "n"));
  EXPECT_FALSE(sameNfsConfValue("20048", "20049"));
}

}  // namespace brindle::fileserver
