#include "service/discovery_units.h"

#include <sys/stat.h>

#include <cstdio>

#include "common/output.h"
#include "common/paths.h"
#include "common/process.h"
#include "generate/discovery.h"

namespace brindle::fileserver {

bool isInstalled(const DiscoveryService& d) {
  struct stat st;
  return ::stat(d.program, &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 0111) != 0;
}

std::vector<std::string> missingDiscovery(const fsSettings& s) {
  std::vector<std::string> out;
  if (!discoveryOn(s)) return out;
  for (const DiscoveryService& d : kDiscoveryServices) {
    if (isInstalled(d)) continue;
    out.push_back(std::string(d.package) + " is not installed: " + std::string(d.clients) +
                  " clients do not find the server (install the " + std::string(d.package) +
                  " package, or set discovery no)");
  }
  return out;
}

void warnMissingDiscovery(const fsSettings& s) {
  const std::vector<std::string> missing = missingDiscovery(s);
  if (missing.empty()) return;
  std::fflush(stdout);
  for (const std::string& m : missing) writeErr("warning: " + m + "\n");
}

void discoveryAction(const fsSettings& s, std::string_view action, ErrorList& errors) {
  const bool want = discoveryOn(s);
  for (const DiscoveryService& d : kDiscoveryServices) {
    if (!isInstalled(d)) continue;
    const std::string unit(d.unit);
    if (action == "enable") {
      errors.add(fsCommand("systemctl", {want ? "enable" : "disable", "--now", "--quiet", unit}));
    } else if (action == "disable") {
      errors.add(fsCommand("systemctl", {"disable", "--now", "--quiet", unit}));
    } else if (want && (action == "start" || action == "stop" || action == "restart")) {
      errors.add(fsCommand("systemctl", {std::string(action), unit}));
    }
  }
}

Status followDiscovery(const fsSettings& s, const ServiceState& before) {
  ErrorList errors;
  if (before.boot == "enabled") {
    discoveryAction(s, "enable", errors);
  } else if (before.run == "running") {
    const bool want = discoveryOn(s);
    for (const DiscoveryService& d : kDiscoveryServices) {
      if (isInstalled(d)) errors.add(fsCommand("systemctl", {want ? "start" : "stop", std::string(d.unit)}));
    }
  }
  return errors.result();
}

}  // namespace brindle::fileserver
