/*
 * Drives readSmbConfFiles through a loader backed by a path-to-text map. Missing files and include
 * loops can therefore be staged without touching the disk.
 */
#include "service/smb_conf_files.h"

#include <gtest/gtest.h>

#include <map>

#include "store/samba_syntax.h"

namespace brindle::fileserver {

namespace {

SmbConfFiles readFrom(const std::map<std::string, std::string>& files) {
  return readSmbConfFiles("/smb.conf", [&](const std::string& p) -> std::optional<std::string> {
    auto it = files.find(p);
    if (it == files.end()) return std::nullopt;
    return it->second;
  });
}

}  // namespace

TEST(SmbConfFiles, IncludesReadInPlaceWithTheirPlaces) {
  const SmbConfFiles f = readFrom({
      {"/smb.conf",
       "# comment\n[global]\n   include = /a.conf\n   ; force user = x\n  Force  User = root\n[Docs]\n  path = /srv/d\n"
       "include = /missing.conf\ninclude = /%m.conf\n"},
      {"/a.conf", "[docs]\r\n  read list = bob \\\n  carl\n"},
  });
  ASSERT_EQ(f.sections.size(), 3u);
  EXPECT_EQ(f.sections[1].name, "docs");
  EXPECT_EQ(f.sections[1].place.text(), "/a.conf line 1");
  EXPECT_EQ(f.sections[2].name, "Docs");
  EXPECT_EQ(f.sections[2].place.text(), "/smb.conf line 6");
  // The included file's section goes on after the include line.
  ASSERT_EQ(f.parameters.size(), 6u);
  EXPECT_EQ(f.parameters[1].name, "read list");
  EXPECT_EQ(f.parameters[1].value, "bob   carl");
  EXPECT_EQ(f.parameters[1].place.text(), "/a.conf line 2");
  EXPECT_EQ(f.parameters[2].section, "docs");
  // Force User follows the include, so it falls under the section the included file left open,
  // "docs", not under [global].
  EXPECT_EQ(f.parameters[2].name, "Force User");
  EXPECT_EQ(sambaParameterKey(f.parameters[2].name), "forceuser");
}

// Joined lines as Samba joins them: after the white space it trims at the
// end, and never from a comment line of its own.
TEST(SmbConfFiles, JoinsLinesAsSambaDoes) {
  const SmbConfFiles f = readFrom({{"/smb.conf",
                                    "[docs]\n# a comment \\\n  valid users = ann\n  write list = bob \\ \t\n  carl\n"}});
  ASSERT_EQ(f.parameters.size(), 2u);
  EXPECT_EQ(f.parameters[0].name, "valid users");
  EXPECT_EQ(f.parameters[0].place.text(), "/smb.conf line 3");
  EXPECT_EQ(f.parameters[1].value, "bob   carl");
}

TEST(SmbConfFiles, IncludeLoopsEnd) {
  // The self-include is read until the depth limit, giving many sections but a bounded number of
  // them.
  const SmbConfFiles f = readFrom({{"/smb.conf", "[x]\ninclude = /smb.conf\n"}});
  EXPECT_GT(f.sections.size(), 1u);
  EXPECT_LT(f.sections.size(), 40u);
}

}  // namespace brindle::fileserver
