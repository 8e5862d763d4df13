// Units that should run but do not: a protocol's unit that is enabled at
// boot, was started by this module, or failed, and is not active. Named with
// systemd's own reason, for `check` and `status`.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store/settings.h"

namespace brindle::fileserver {

// What `systemctl show -p Result,ActiveState,SubState,InvocationID` says.
struct UnitShow {
  std::string activeState;
  std::string subState;
  std::string result;
  std::string invocation;
};
UnitShow parseUnitShow(std::string_view output);

// systemd's words on a unit ("ActiveState=failed, SubState=failed,
// Result=exit-code"), then the last line its last run logged, when the
// journal has one.
std::string unitReason(const std::string& unit);

// Why a unit that is not running should be: "is enabled at boot", "was
// started by brindle fileserver", "has failed"; nothing when it runs or
// nothing asks for it.
std::optional<std::string> deadBecause(bool active, bool enabled, bool started, std::string_view activeState);

struct DeadUnit {
  std::string unit;
  std::string because;  // from deadBecause
  std::string reason;   // from unitReason
};
std::vector<DeadUnit> deadUnits(const fsSettings& s);
// "nfs-server is enabled at boot but not active: ActiveState=failed, ..."
std::string deadUnitText(const DeadUnit& d);

}  // namespace brindle::fileserver
