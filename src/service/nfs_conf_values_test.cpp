/*
 * Checks comments, a repeated section, spaced keys and a mixed-case header, then the boolean
 * comparison of values.
 */
#include "service/nfs_conf_values.h"

#include <gtest/gtest.h>

namespace brindle::fileserver {

TEST(NfsConfValues, DumpAndFileForms) {
  // The second [nfsd] adds a third value after the first, so the later vers3 stands last.
  const auto v = parseNfsConf("# x\n[nfsd]\nvers3=n\n[Mountd]\n port = 20048\n\n[nfsd]\n vers3 = yes\n");
  ASSERT_EQ(v.size(), 3u);
  EXPECT_EQ(v[1].section, "mountd");
  EXPECT_EQ(v[1].key, "port");
  EXPECT_EQ(v[1].value, "20048");
  EXPECT_EQ(v[2].value, "yes");
  EXPECT_TRUE(isSameNfsConfValue("y", "Yes"));
  EXPECT_TRUE(isSameNfsConfValue("off", "n"));
  EXPECT_FALSE(isSameNfsConfValue("y", "n"));
  EXPECT_FALSE(isSameNfsConfValue("20048", "20049"));
}

}  // namespace brindle::fileserver
