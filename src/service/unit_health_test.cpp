/*
 * Tests the parts of the unit health report that run no systemctl: parsing `systemctl show` output
 * into a UnitShow, choosing why a stopped unit counts as dead from its active, enabled and started
 * flags and its ActiveState, and the sentence deadUnitText builds from a DeadUnit. Each case feeds
 * fixed text or flags.
 */
#include "service/unit_health.h"

#include <gtest/gtest.h>

namespace brindle::fileserver {

TEST(UnitHealth, ReadsSystemdsWords) {
  const UnitShow show = parseUnitShow("Result=exit-code\nActiveState=failed\nSubState=failed\nInvocationID=ab12\n");
  EXPECT_EQ(show.result, "exit-code");
  EXPECT_EQ(show.activeState, "failed");
  EXPECT_EQ(show.subState, "failed");
  EXPECT_EQ(show.invocation, "ab12");
  // A value holding "=" stays whole; lines without one are passed over.
  EXPECT_EQ(parseUnitShow("garbage\nResult=a=b\n").result, "a=b");
  // Empty output gives an all-empty UnitShow rather than an error.
  EXPECT_EQ(parseUnitShow("").activeState, "");
}

TEST(UnitHealth, DeadWhenSomethingAsksItToRun) {
  struct Case {
    bool active, enabled, started;
    const char* activeState;
    std::optional<std::string> because;
  };
  // An enabled unit is reported as enabled even when its state is failed. An active unit, or one
  // still activating, has no reason. A stopped unit that nothing asks for is left alone.
  const Case cases[] = {
      {true, true, true, "active", std::nullopt},
      {false, false, false, "inactive", std::nullopt},  // stopped by choice
      {false, true, false, "inactive", "is enabled at boot"},
      {false, true, false, "failed", "is enabled at boot"},
      {false, false, true, "inactive", "was started by brindle fileserver"},
      {false, false, false, "failed", "has failed"},
      {false, true, true, "activating", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(deadBecause(c.active, c.enabled, c.started, c.activeState), c.because)
        << c.active << c.enabled << c.started << c.activeState;
  }
  EXPECT_EQ(deadUnitText({"nfs-server", "is enabled at boot", "ActiveState=failed"}),
            "nfs-server is enabled at boot but is not active: ActiveState=failed");
  // The "has failed" wording drops the "but is not active" part that the enabled wording carries.
  EXPECT_EQ(deadUnitText({"smbd", "has failed", "Result=signal"}), "smbd has failed: Result=signal");
}

}  // namespace brindle::fileserver
