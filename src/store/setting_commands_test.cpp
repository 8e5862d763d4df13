// Refused values never reach the configuration file: every case here fails
// before anything is written, so it runs outside the sandbox.
#include "store/setting_commands.h"

#include <gtest/gtest.h>

namespace brindle::fileserver {

// Every case must be refused before s.values changes, so nothing is written to the real
// configuration file.
TEST(ChangeSetting, RefusesBeforeWriting) {
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  // "ABCDEFGHIJKLMNOP" has 16 characters, one past the NetBIOS limit. "protocols" is an Own row
  // and "PATH" is no global key, so both read as unknown. For access, any text other than exactly
  // "local" or "any" is checked word by word, so "local" inside a list is refused as a network.
  const Case cases[] = {
      {{"workgroup"}, "usage: brindle fileserver setting <key> <value>"},
      {{"workgroup", "a", "b"}, "usage: brindle fileserver setting <key> <value>"},
      {{"workgroup", "ABCDEFGHIJKLMNOP"}, "invalid value for workgroup"},
      {{"workgroup", "my group"}, "invalid value for workgroup"},
      {{"Work-Group", "a.b"}, "invalid value for Work-Group"},
      {{"server-name", "files_1"}, "invalid value for server-name"},
      {{"server-name", ""}, "invalid value for server-name"},
      {{"smb-min", "smb3"}, "invalid value for smb-min"},
      {{"nfs-versions", "3"}, "invalid value for nfs-versions"},
      {{"recycle", "No"}, "invalid value for recycle"},
      {{"access", ""}, "invalid value for access"},
      {{"access", "  \t "}, "invalid value for access"},
      {{"access", "local 10.0.0.0/24"}, "invalid access network \"local\""},
      {{"access", " local "}, "invalid access network \"local\""},
      {{"access", "10.0.0.0/24 10.0.0.0/33"}, "invalid access network \"10.0.0.0/33\""},
      {{"access", "any\x01"}, "invalid access network \"any\\x01\""},
      {{"protocols", "smb"}, "invalid value for protocols"},
      {{"PATH", "/srv"}, "invalid value for PATH"},
      {{"discovery", "Yes"}, "invalid value for discovery"},
      {{"discovery", ""}, "invalid value for discovery"},
  };
  for (const Case& c : cases) {
    fsSettings s;
    // The apply step fails with "applied", so a case that got as far as applying would show that
    // message instead.
    auto r = changeSetting(s, c.args, [](const fsSettings&) -> Status { return fail("applied"); });
    ASSERT_FALSE(r) << ::testing::PrintToString(c.args);
    EXPECT_EQ(r.error().message(), c.message) << ::testing::PrintToString(c.args);
    EXPECT_TRUE(s.values.empty()) << ::testing::PrintToString(c.args);
  }
}

TEST(SetProtocols, RefusesAnUnknownWordBeforeAnyChange) {
  fsSettings s;
  s.protocols = {"smb"};
  // "nfs" comes first, but every word is looked up before the NFS server is consulted, so "ftp" is
  // reported on any machine.
  auto r = checkProtocols({"nfs", "ftp", "x"});
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message(), "unknown protocol \"ftp\"");
  EXPECT_EQ(s.protocols, std::vector<std::string>{"smb"});
  EXPECT_TRUE(s.values.empty());
}

}  // namespace brindle::fileserver
