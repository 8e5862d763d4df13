/*
 * Checks parseExports on an exports file and on an exportfs listing, comparing whole entry
 * vectors. A local operator== compares the fields, and PrintTo makes failed expectations readable.
 */
#include "service/export_lines.h"

#include <gtest/gtest.h>

namespace brindle::fileserver {

bool operator==(const ExportEntry& a, const ExportEntry& b) {
  return a.path == b.path && a.client == b.client && a.options == b.options;
}
void PrintTo(const ExportEntry& e, std::ostream* os) { *os << e.path << " " << e.client << "(" << e.options << ")"; }

TEST(ExportLines, ReadsExportsFilesAsExportfsDoes) {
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
  EXPECT_EQ(parseExports(text), want);
}

TEST(ExportLines, ReadsTheListingOfExportfs) {
  const std::string listing =
      "/srv/a\\040b  10.0.0.0/8(sync,wdelay,ro)\n"
      "/srv/data  *(sync,rw,root_squash)\n";
  const std::vector<ExportEntry> want = {
      {"/srv/a b", "10.0.0.0/8", "sync,wdelay,ro"},
      {"/srv/data", "*", "sync,rw,root_squash"},
  };
  // "\040" in the listing's path becomes a space, giving "/srv/a b".
  EXPECT_EQ(parseExports(listing), want);
}

}  // namespace brindle::fileserver
