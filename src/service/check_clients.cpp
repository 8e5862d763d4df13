#include "service/check_clients.h"

#include "common/utf8.h"
#include "generate/apple_clients.h"
#include "generate/discovery.h"
#include "service/discovery_units.h"
#include "service/units.h"

namespace brindle::fileserver {

namespace {

std::string shown(const std::optional<std::string>& v) { return v ? "\"" + *v + "\"" : "nothing"; }

}  // namespace

std::vector<CheckLine> checkDiscovery(const fsSettings& s) {
  using Level = CheckLine::Level;
  std::vector<CheckLine> out;
  if (!discoveryOn(s)) {
    out.push_back({Level::Ok, "discovery",
                   s.hasProtocol("smb") ? "off (setting discovery no)" : "off (Samba is not among the protocols)"});
    return out;
  }
  const bool serving = systemd("smbd", "is-active");
  for (const DiscoveryService& d : kDiscoveryServices) {
    const std::string subject = "discovery " + std::string(d.unit);
    if (!isInstalled(d)) {
      out.push_back({Level::Warn, subject,
                     "package " + std::string(d.package) + " not installed: " + std::string(d.clients) +
                         " clients do not find the server"});
    } else if (serving && !systemd(std::string(d.unit), "is-active")) {
      out.push_back({Level::Warn, subject, "not running while smbd runs (start or enable runs it)"});
    } else {
      out.push_back({Level::Ok, subject, serving ? "running" : "installed"});
    }
  }
  return out;
}

std::vector<CheckLine> checkAppleParameters(const share& sh, const SambaView& expected, const SambaView& actual) {
  using Level = CheckLine::Level;
  std::vector<CheckLine> out;
  const std::string subject = "share " + sh.name;
  for (std::string_view key : kAppleCheckedParameters) {
    const std::string name(key);
    const auto want = expected.value(sh.name, name);
    const auto have = actual.value(sh.name, name);
    if (want != have) {
      out.push_back({Level::Fail, subject,
                     "testparm: " + name + " is " + shown(have) + ", the settings give " + shown(want)});
    }
  }
  if (out.empty() && hasAppleExtensions(sh)) {
    out.push_back({Level::Ok, subject,
                   isTimeMachine(sh) ? "testparm: Apple's extensions and Time Machine hold"
                                     : "testparm: Apple's extensions hold"});
  }
  return out;
}

std::vector<CheckLine> checkAppleShares(const fsSettings& s) {
  using Level = CheckLine::Level;
  std::vector<CheckLine> out;
  std::vector<std::string> with, without;
  for (const share& sh : s.shares) {
    if (sh.value("SMB") != "yes") continue;
    (hasAppleExtensions(sh) ? with : without).push_back(sh.name);
    if (isTimeMachine(sh) && fallback(sh.value("RECYCLE"), s.setting("RECYCLE")) == "yes") {
      out.push_back({Level::Warn, "share " + sh.name,
                     "Time Machine share with a recycle bin: what a backup drops piles up in .recycle, outside "
                     "its size limit (set recycle no for it)"});
    }
  }
  if (!with.empty() && !without.empty()) {
    out.push_back({Level::Warn, "macos",
                   "shares " + joinWords(with, ", ") + " use Apple's extensions and " + joinWords(without, ", ") +
                       " do not: a Mac that connects to one without them first goes without them everywhere"});
  }
  return out;
}

}  // namespace brindle::fileserver
