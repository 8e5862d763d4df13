// The systemd units of the enabled protocols and their state.
#pragma once

#include <string>
#include <vector>

#include "store/settings.h"

namespace brindle::fileserver {

struct ServiceState {
  std::string run;   // "running" or "stopped"
  std::string boot;  // "enabled" or "disabled"
};

std::vector<std::string> units(const fsSettings& s);
// `systemctl <action> --quiet <unit>` exited with status 0.
bool systemd(const std::string& unit, const std::string& action);
ServiceState state(const fsSettings& s);

}  // namespace brindle::fileserver
