#include "common/files.h"

#include <gtest/gtest.h>

TEST(CleanPath, ResolvesLexically) {
  const struct {
    const char *in, *want;
  } cases[] = {
      {"/srv/data/", "/srv/data"}, {"//srv//data", "/srv/data"}, {"/srv/./data/.", "/srv/data"},
      {"/srv/x/../data", "/srv/data"}, {"/..", "/"}, {"/../etc", "/etc"}, {"/", "/"},
      {"data/x", "data/x"}, {"../a", "../a"}, {"", "."},
  };
  for (const auto& c : cases) EXPECT_EQ(cleanPath(c.in), c.want) << c.in;
  EXPECT_EQ(dirName("/srv/data"), "/srv");
  EXPECT_EQ(dirName("/srv"), "/");
  EXPECT_EQ(baseName("/usr/lib/x/module"), "module");
  EXPECT_EQ(baseName("module"), "module");
  EXPECT_EQ(joinPath("/usr/lib/brindle/", "modules/firewall/module"), "/usr/lib/brindle/modules/firewall/module");
}
