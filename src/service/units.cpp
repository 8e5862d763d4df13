#include "service/units.h"

#include "common/process.h"
#include "host/nfs_server.h"
#include "store/protocol_table.h"

namespace brindle::fileserver {

std::vector<std::string> units(const fsSettings& s) {
  // At most one unit per protocol, Samba first, however often or in whatever
  // order the protocols are stored.
  std::vector<std::string> list;
  for (const Protocol& p : kProtocols) {
    if (s.hasProtocol(p.word)) list.emplace_back(p.unit);
  }
  return list;
}

bool systemd(const std::string& unit, const std::string& action) {
  return runProgram({"systemctl", action, "--quiet", unit}).status.has_value();
}

std::string_view stateWord(RunState run) { return run == RunState::running ? "running" : "stopped"; }

bool isUninstalledUnit(std::string_view unit) { return unit == kNfs.unit && !hasNfsServer(); }

std::string_view stateWord(BootState boot) { return boot == BootState::enabled ? "enabled" : "disabled"; }

ServiceState state(const fsSettings& s) {
  ServiceState st;
  for (const std::string& unit : units(s)) {
    // Both questions are asked for every unit.
    const bool active = systemd(unit, "is-active");
    const bool enabled = systemd(unit, "is-enabled");
    if (active) st.run = RunState::running;
    if (enabled) st.boot = BootState::enabled;
  }
  return st;
}

}  // namespace brindle::fileserver
