#include "service/units.h"

#include "common/process.h"

namespace brindle::fileserver {

std::vector<std::string> units(const fsSettings& s) {
  // At most one unit per protocol, Samba first, however often or in whatever
  // order the protocols are stored.
  std::vector<std::string> list;
  if (s.hasProtocol("smb")) list.emplace_back("smbd");
  if (s.hasProtocol("nfs")) list.emplace_back("nfs-server");
  return list;
}

bool systemd(const std::string& unit, const std::string& action) {
  return runProgram({"systemctl", action, "--quiet", unit}).status.has_value();
}

ServiceState state(const fsSettings& s) {
  ServiceState st{"stopped", "disabled"};
  for (const std::string& unit : units(s)) {
    // Both questions are asked for every unit.
    const bool active = systemd(unit, "is-active");
    const bool enabled = systemd(unit, "is-enabled");
    if (active) st.run = "running";
    if (enabled) st.boot = "enabled";
  }
  return st;
}

}  // namespace brindle::fileserver
