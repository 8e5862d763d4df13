/*
 * Checks parseSambaView on sample testparm output. Sections keep their order, and a value may
 * itself hold " = ". An empty value stays present rather than absent. A key found in neither the
 * section nor [global] gives nullopt.
 */
#include "service/samba_view.h"

#include <gtest/gtest.h>

namespace brindle::fileserver {

TEST(SambaView, SectionsAndGlobalFallback) {
  const SambaView v = parseSambaView(
      "Load smb config files from x\n# Global parameters\n[global]\n\tread only = Yes\n\tpath = \n"
      "\tmap to guest = Bad User\n\n[docs]\n\tpath = /srv/a = b\n\tvalid users = ann @team\n\tread only = No\n");
  EXPECT_EQ(v.sections, (std::vector<std::string>{"global", "docs"}));
  EXPECT_EQ(v.value("docs", "path"), "/srv/a = b");
  EXPECT_EQ(v.value("docs", "read only"), "No");
  EXPECT_EQ(v.value("docs", "map to guest"), "Bad User");
  EXPECT_EQ(v.value("global", "path"), "");
  EXPECT_EQ(v.value("docs", "write list"), std::nullopt);
  EXPECT_FALSE(v.hasSection("pub"));
}

}  // namespace brindle::fileserver
