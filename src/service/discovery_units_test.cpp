// The systemctl commands of the discovery daemons: the same table as the
// file-server units, and what a change of the setting or the protocols runs.
#include "service/discovery_units.h"

#include <gtest/gtest.h>

namespace brindle::fileserver {

TEST(DiscoveryUnits, CommandsPerActionAndWish) {
  using Args = std::vector<std::string>;
  const struct {
    const char* action;
    bool want;
    Args args;
  } cases[] = {
      {"enable", true, {"enable", "--now", "--quiet", "wsdd"}},
      {"enable", false, {"disable", "--now", "--quiet", "wsdd"}},
      {"disable", true, {"disable", "--now", "--quiet", "wsdd"}},
      {"disable", false, {"disable", "--now", "--quiet", "wsdd"}},
      {"start", true, {"start", "wsdd"}},
      {"stop", true, {"stop", "wsdd"}},
      {"restart", true, {"restart", "wsdd"}},
      {"start", false, {}},
      {"stop", false, {}},
      {"restart", false, {}},
      {"apply", true, {}},
      {"follow", true, {"start", "wsdd"}},
      {"follow", false, {"stop", "wsdd"}},
      {"", true, {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(discoveryCommand(c.action, c.want, "wsdd"), c.args) << c.action << " " << c.want;
  }
}

TEST(DiscoveryUnits, FollowTheFileServer) {
  EXPECT_EQ(followAction({"running", "enabled"}), "enable");
  EXPECT_EQ(followAction({"stopped", "enabled"}), "enable");
  EXPECT_EQ(followAction({"running", "disabled"}), "follow");
  EXPECT_EQ(followAction({"stopped", "disabled"}), "");
}

}  // namespace brindle::fileserver
