#include "service/samba_access_parameters.h"

#include <gtest/gtest.h>

#include "common/process.h"
#include "service/samba_view.h"

namespace brindle::fileserver {

// Every name of the table is a parameter testparm prints: a misspelt name
// would compare nothing with nothing and never fail.
TEST(SambaAccessParameters, NamedAsTestparmPrintsThem) {
  RunOptions options;
  options.output = RunOptions::Output::Stdout;
  const RunResult r = runProgram({"testparm", "-s", "-v", "/dev/null"}, options);
  if (!r.status) GTEST_SKIP() << "no testparm here";
  const SambaView defaults = parseSambaView(r.output);
  for (const AccessParameter& p : accessParameters()) {
    EXPECT_TRUE(defaults.value("global", std::string(p.name)).has_value()) << p.name;
    EXPECT_FALSE(p.reason.empty()) << p.name;
  }
}

}  // namespace brindle::fileserver
