/*
 * Tests exportTable on listing lines with a tab separator, an octal escape, several clients, a
 * client without options, a lone path and a too-short escape. Also tests wantedExportOptions over
 * four combinations of squash value and mode.
 */
#include "service/export_table.h"

#include <gtest/gtest.h>

namespace brindle::fileserver {

namespace {

using Options = std::vector<std::string>;

TEST(ExportTable, ReadsPathsClientsAndOptions) {
  const ExportTable table = exportTable(
      "/srv/docs\t192.168.1.0/24(rw,sync,wdelay,hide,no_subtree_check,root_squash,no_all_squash)\n"
      "\n"
      "/srv/my\\040files\t*(ro,sync)\n"
      "/srv/two a.example(rw) b.example(ro)\n"
      "/srv/bare client\n"
      "/srv/lonely\n"
      "/srv/odd\\04\tc(ro)\n");
  // "/srv/bare client" gives empty options, because the client has no parentheses and the line has
  // no defaults.
  const ExportTable want = {
      {{"/srv/docs", "192.168.1.0/24"}, Options{"rw", "sync", "wdelay", "hide", "no_subtree_check", "root_squash",
                                               "no_all_squash"}},
      {{"/srv/my files", "*"}, Options{"ro", "sync"}},
      {{"/srv/two", "a.example"}, Options{"rw"}},
      {{"/srv/two", "b.example"}, Options{"ro"}},
      {{"/srv/bare", "client"}, Options{}},
      {{"/srv/lonely", "*"}, Options{}},  // a path alone: every host, as an exports file reads it
      {{"/srv/odd\\04", "c"}, Options{"ro"}},  // not three octal digits: kept as written
  };
  EXPECT_EQ(table, want);
}

TEST(ExportTable, WantedOptionsFollowModeAndSquash) {
  struct Case {
    const char* squash;
    const char* mode;
    Options want;
  } cases[] = {
      {"", "rw", {"rw", "sync", "no_subtree_check", "root_squash", "no_all_squash"}},
      {"root", "ro", {"ro", "sync", "no_subtree_check", "root_squash", "no_all_squash"}},
      {"none", "rw", {"rw", "sync", "no_subtree_check", "no_root_squash", "no_all_squash"}},
      {"all", "ro", {"ro", "sync", "no_subtree_check", "all_squash"}},
  };
  for (const Case& c : cases) {
    // The share has only NFS_SQUASH set; an empty value gives root_squash, the same as "root".
    const share sh{"s", {{"NFS_SQUASH", c.squash}}};
    EXPECT_EQ(wantedExportOptions(sh, c.mode), c.want) << c.squash << " " << c.mode;
  }
}

}  // namespace

}  // namespace brindle::fileserver
