#include "service/protocols.h"

#include <algorithm>

#include "common/process.h"
#include "service/apply.h"
#include "service/firewall_module.h"
#include "service/started_units.h"
#include "service/systemctl.h"
#include "service/discovery_units.h"
#include "service/units.h"
#include "store/protocol_table.h"
#include "store/setting_commands.h"

namespace brindle::fileserver {

Status setProtocols(fsSettings& s, const std::vector<std::string>& words) {
  if (auto st = checkProtocols(words); !st) return st;
  // The services' situation before the change decides what follows it.
  const ServiceState before = state(s);
  if (auto st = storeProtocols(s, words); !st) return st;

  if (before.boot == BootState::enabled) return service(s, "enable");
  if (auto st = apply(s); !st) return st;
  if (before.run != RunState::running) return ok();
  const std::vector<std::string> wanted = units(s);
  for (const Protocol& p : kProtocols) {
    const std::string unit(p.unit);
    const bool want = std::find(wanted.begin(), wanted.end(), unit) != wanted.end();
    if (!want && isUninstalledUnit(unit)) continue;
    if (auto st = systemctl({want ? "start" : "stop"}, unit); !st) return st;
    if (auto st = noteStarted(unit, want); !st) return st;
  }
  return followDiscovery(s, before);
}

Status applySetting(const fsSettings& s, std::string_view key) {
  if (auto st = apply(s); !st) return st;
  if (key == "ACCESS") warnUnfilteredPorts(s);
  // The NFS daemon reads its versions only when it starts.
  if (key == "NFS_VERSIONS" && systemd(std::string(kNfs.unit), "is-active")) {
    return systemctl({"restart"}, std::string(kNfs.unit));
  }
  // The announcing daemons follow the setting as the file server stands.
  if (key == "DISCOVERY") return followDiscovery(s, state(s));
  return ok();
}

}  // namespace brindle::fileserver
