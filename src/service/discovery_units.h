// The daemons that announce the server while Samba serves and the setting
// "discovery" is yes: wsdd (WS-Discovery, for Windows) and avahi-daemon
// (mDNS/DNS-SD, for macOS and Linux; smbd registers its services there).
// Their packages are only recommended: a missing one is named, never fatal.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/error.h"
#include "host/paths.h"
#include "service/units.h"
#include "store/settings.h"

namespace brindle::fileserver {

struct DiscoveryService {
  std::string_view unit;
  std::string_view package;
  const char* program;       // installed by the package
  std::string_view clients;  // who finds the server through it
};

inline constexpr DiscoveryService kDiscoveryServices[] = {
    {"wsdd", "wsdd", paths::kWsdd, "Windows"},
    {"avahi-daemon", "avahi-daemon", paths::kAvahiDaemon, "macOS and Linux"},
};

// The program of its package is installed (a regular file, executable).
bool isInstalled(const DiscoveryService& d);
// "<package> is not installed: ..." for each missing package, when
// discovery is on; nothing otherwise.
std::vector<std::string> missingDiscovery(const fsSettings& s);
// Prints the messages of `missingDiscovery` as warnings on standard error.
void warnMissingDiscovery(const fsSettings& s);
// The systemctl arguments for one discovery unit: a service action
// ("enable", "disable", "start", "stop", "restart", "apply") on a unit that
// is wanted or not, as for the file-server units; empty: no command.
std::vector<std::string> discoveryCommand(std::string_view action, bool want, std::string_view unit);
// The service action that brings the daemons in line after a change, as the
// file server stands: "enable" when its units are enabled at boot, "follow"
// (start the wanted, stop the others) when they only run, "" otherwise.
std::string_view followAction(const ServiceState& before);
// The systemctl commands of a service action for the installed daemons,
// as for the file-server units: wanted while discovery is on.
void discoveryAction(const fsSettings& s, std::string_view action, ErrorList& errors);
// After a change of the setting or the protocols: enabled file-server units
// (as `before` found them) enable the wanted daemons and disable the others;
// running ones start and stop them; stopped ones leave them alone.
Status followDiscovery(const fsSettings& s, const ServiceState& before);

}  // namespace brindle::fileserver
