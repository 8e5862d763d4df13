#include "generate/smb_conf_sections.h"

#include <gtest/gtest.h>

namespace brindle::fileserver {

TEST(SmbConfSections, FindsReadsAndCutsASection) {
  const std::string text =
      "[global]\n"
      "   workgroup = W\n"
      "# the old share\n"
      "[Old]\n"
      "   path = /srv/old\n"
      "; a comment inside\n"
      "   valid users = ann \\\n"
      "      bob\n"
      "\n"
      "# the next one\n"
      "[next]\n"
      "   path = /srv/next\n";
  const std::vector<SmbSection> found = findSections(text, "old");
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].line, 4u);
  const std::vector<std::pair<std::string, std::string>> params = {{"path", "/srv/old"},
                                                                   {"valid users", "ann       bob"}};
  EXPECT_EQ(found[0].params, params);
  EXPECT_FALSE(found[0].hasInclude);
  // From the header to its last parameter line: the empty line and the
  // comment that introduces the next section stay.
  EXPECT_EQ(withoutSection(text, found[0]),
            "[global]\n   workgroup = W\n# the old share\n\n# the next one\n[next]\n   path = /srv/next\n");
}

TEST(SmbConfSections, EdgesOfTheText) {
  // The last section, without a final line feed; one named twice.
  const std::string text = "[a]\n path = /x\n[A]\n   include = /etc/samba/more.conf\n path = /y";
  const std::vector<SmbSection> found = findSections(text, "a");
  ASSERT_EQ(found.size(), 2u);
  EXPECT_TRUE(found[1].hasInclude);
  EXPECT_EQ(withoutSection(text, found[1]), "[a]\n path = /x\n");
  EXPECT_EQ(withoutSection(text, found[0]), "[A]\n   include = /etc/samba/more.conf\n path = /y");
  EXPECT_TRUE(findSections(text, "b").empty());
  EXPECT_TRUE(findSections("# [a]\n;[a]\n", "a").empty());
  EXPECT_EQ(includedFiles(text), std::vector<std::string>{"/etc/samba/more.conf"});
}

}  // namespace brindle::fileserver
