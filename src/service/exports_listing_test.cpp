#include "service/exports_listing.h"

#include <gtest/gtest.h>

namespace brindle::fileserver {

TEST(ExportsListing, FileAndListingForms) {
  const auto e = parseExports(
      "# comment\n\"/srv/a b\" 10.0.0.0/24(rw,sync) host(ro)  # tail\n/srv/c\\040d -ro,sync *.lan \\\n  x(rw)\n"
      "/srv/e\n\n/srv/f  10.1.1.1(sync,wdelay,rw)\n");
  ASSERT_EQ(e.size(), 6u);
  EXPECT_EQ(e[0].path, "/srv/a b");
  EXPECT_EQ(e[0].client, "10.0.0.0/24");
  EXPECT_EQ(e[0].options, "rw,sync");
  EXPECT_EQ(e[0].line, 2u);
  EXPECT_EQ(e[1].client, "host");
  EXPECT_EQ(e[2].path, "/srv/c d");
  EXPECT_EQ(e[2].client, "*.lan");
  EXPECT_EQ(e[2].options, "ro,sync");
  EXPECT_EQ(e[3].client, "x");
  EXPECT_EQ(e[3].options, "rw");
  EXPECT_EQ(e[3].line, 3u);
  EXPECT_EQ(e[4].path, "/srv/e");
  EXPECT_EQ(e[4].client, "*");
  EXPECT_EQ(e[5].line, 7u);
}

}  // namespace brindle::fileserver
