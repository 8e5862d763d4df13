/*
 * Table test of accountRows: each case runs a real program, printf or sh, whose output spells the
 * rows. The splitting into lines and colon fields is checked end to end, including a tool that
 * fails and one that does not exist.
 */
#include "host/account_rows.h"

#include <gtest/gtest.h>

namespace brindle::fileserver {

namespace {

TEST(AccountRows, SplitsLinesAndFields) {
  struct Case {
    const char* name;
    std::vector<std::string> argv;
    std::vector<Row> want;
  };
  const Case cases[] = {
      {"fields kept, empty ones too", {"printf", "ann:x:1001:1001:Brindle file sharing user:/nonexistent:/usr/sbin/nologin\n"},
       {{"ann", "x", "1001", "1001", "Brindle file sharing user", "/nonexistent", "/usr/sbin/nologin"}}},
      {"blank lines and outer white space dropped", {"printf", "  \n\nshare-team:x:1002:\n\nbob::\n \t\n"},
       {{"share-team", "x", "1002", ""}, {"bob", "", ""}}},
      {"inner line not trimmed", {"printf", "a\n  b : c\nz"}, {{"a"}, {"  b ", " c"}, {"z"}}},
      {"output of a failing tool still counts", {"sh", "-c", "echo carl:x; echo noise >&2; exit 2"}, {{"carl", "x"}}},
      {"missing tool", {"no-such-tool-here"}, {}},
  };
  for (const Case& c : cases) {
    // The first word of argv is the tool; the rest are its arguments.
    const std::vector<std::string> args(c.argv.begin() + 1, c.argv.end());
    EXPECT_EQ(accountRows(c.argv[0], args), c.want) << c.name;
  }
}

}  // namespace

}  // namespace brindle::fileserver
