// The systemd units of the enabled protocols and their state.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "store/settings.h"

namespace brindle::fileserver {

enum class RunState { stopped, running };
enum class BootState { disabled, enabled };

// Running when some unit of an enabled protocol is active, enabled when some
// such unit starts at boot.
struct ServiceState {
  RunState run = RunState::stopped;
  BootState boot = BootState::disabled;
};

// "stopped" / "running" and "disabled" / "enabled", as the reports show them.
std::string_view stateWord(RunState run);
std::string_view stateWord(BootState boot);
// A unit whose package is not installed (the NFS server is only recommended):
// there is nothing to stop or disable, and systemctl would fail on it.
bool isUninstalledUnit(std::string_view unit);

std::vector<std::string> units(const fsSettings& s);
// `systemctl <action> --quiet <unit>` exited with status 0.
bool systemd(const std::string& unit, const std::string& action);
ServiceState state(const fsSettings& s);

}  // namespace brindle::fileserver
