/*
 * Chooses and runs the systemctl commands for the discovery daemons in kDiscoveryServices, and
 * names those whose program is missing. isInstalled gates both the warnings and the commands, so a
 * daemon without its program is never started or stopped. discoveryCommand turns an action and the
 * wish for discovery into arguments, and followAction picks the action from the file server's
 * earlier state. followDiscovery chains these and gathers every systemctl failure into one Status.
 */
#include "service/discovery_units.h"

#include <sys/stat.h>

#include <cstdio>

#include "common/output.h"
#include "common/process.h"
#include "generate/discovery.h"
#include "host/paths.h"
#include "service/systemctl.h"

namespace brindle::fileserver {

bool isInstalled(const DiscoveryService& d) {
  struct stat st;
  // Mode bits 0111 accept any execute bit, of owner, group or other; a directory or a
  // non-executable file counts as missing.
  return ::stat(d.program, &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 0111) != 0;
}

std::vector<std::string> missingDiscovery(const fsSettings& s) {
  std::vector<std::string> out;
  // With discovery off, nothing is reported, even if no daemon is installed.
  if (!isDiscoveryOn(s)) return out;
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
  // Flushing stdout first keeps the warnings after whatever was already printed.
  std::fflush(stdout);
  for (const std::string& m : missing) writeErr("warning: " + m + "\n");
}

std::vector<std::string> discoveryCommand(std::string_view action, bool want, std::string_view unit) {
  const std::string u(unit);
  // With "enable", the wish decides the verb, and --now also starts or stops the unit at once.
  if (action == "enable") return {want ? "enable" : "disable", "--now", "--quiet", u};
  if (action == "disable") return {"disable", "--now", "--quiet", u};
  if (action == "follow") return {want ? "start" : "stop", u};
  // start, stop and restart only run for a wanted daemon, so ("stop", false) gives no command;
  // "apply" and "" fall through to none.
  if (want && (action == "start" || action == "stop" || action == "restart")) return {std::string(action), u};
  return {};
}

std::string_view followAction(const ServiceState& before) {
  // Enabled at boot wins over running, so a running, enabled server gives "enable".
  if (before.boot == BootState::enabled) return "enable";
  if (before.run == RunState::running) return "follow";
  return "";
}

void discoveryAction(const fsSettings& s, std::string_view action, ErrorList& errors) {
  const bool want = isDiscoveryOn(s);
  for (const DiscoveryService& d : kDiscoveryServices) {
    if (!isInstalled(d)) continue;
    const std::vector<std::string> args = discoveryCommand(action, want, d.unit);
    // Named with the command and the unit, as every systemctl failure.
    if (!args.empty()) errors.add(systemctl({args.begin(), args.end() - 1}, args.back()));
  }
}

Status followDiscovery(const fsSettings& s, const ServiceState& before) {
  ErrorList errors;
  // An action of "" makes every discoveryCommand empty, so stopped units leave the daemons alone.
  discoveryAction(s, followAction(before), errors);
  return errors.result();
}

}  // namespace brindle::fileserver
