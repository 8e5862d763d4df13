/*
 * Tests parseExports from exports_listing. Each entry records the first physical line of its
 * logical line, and the tests check this along with paths, clients and options in both the file
 * form and the listing form.
 */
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

// Ignores the line field, so the vector comparisons below need no line numbers.
bool operator==(const ExportEntry& a, const ExportEntry& b) {
  return a.path == b.path && a.client == b.client && a.options == b.options;
}
void PrintTo(const ExportEntry& e, std::ostream* os) { *os << e.path << " " << e.client << "(" << e.options << ")"; }

TEST(ExportsListing, ReadsExportsFilesAsExportfsDoes) {
  const std::string text =
      "# comment\n"
      "\"/srv/a b\" -rw 10.0.0.0/8(ro,no_root_squash) *.lan \\\n"
      "   host1  # trailing comment\n"
      "/srv/c (rw)\n"
      "\n"
      "/srv/d\n";
  const std::vector<ExportEntry> want = {
      {"/srv/a b", "10.0.0.0/8", "ro,no_root_squash"},
      {"/srv/a b", "*.lan", "rw"},  // the default options of the line
      {"/srv/a b", "host1", "rw"},  // a continuation line
      {"/srv/c", "*", "rw"},        // no client: everyone
      {"/srv/d", "*", ""},          // a path alone
  };
  // The '#' comment after host1 on the continued line is dropped, while host1 itself still gets
  // the line's default "rw".
  EXPECT_EQ(parseExports(text), want);
}

TEST(ExportsListing, ReadsTheListingOfExportfs) {
  const std::string listing =
      "/srv/a\\040b  10.0.0.0/8(sync,wdelay,ro)\n"
      "/srv/data  *(sync,rw,root_squash)\n";
  const std::vector<ExportEntry> want = {
      {"/srv/a b", "10.0.0.0/8", "sync,wdelay,ro"},
      {"/srv/data", "*", "sync,rw,root_squash"},
  };
  EXPECT_EQ(parseExports(listing), want);
}

}  // namespace brindle::fileserver
