/*
 * Adds the client-facing findings of `check`: one per discovery daemon, Apple parameter mismatches
 * of a share between two testparm readings, and warnings about how Samba shares mix Apple's
 * extensions and recycle bins.
 */
#include "service/check_clients.h"

#include "common/utf8.h"
#include "generate/apple_clients.h"
#include "generate/discovery.h"
#include "service/discovery_units.h"
#include "service/units.h"
#include "store/protocol_table.h"

namespace brindle::fileserver {

namespace {

// Quotes a present value, so "yes" becomes "\"yes\"", and shows an absent one as the word nothing.
std::string shown(const std::optional<std::string>& v) { return v ? "\"" + *v + "\"" : "nothing"; }

}  // namespace

void checkDiscovery(Findings& f, const fsSettings& s) {
  // When discovery is off, one passed finding stands for all daemons, and its reason depends on
  // whether Samba is among the protocols.
  if (!isDiscoveryOn(s)) {
    f.passed("discovery", s.hasProtocol(kSamba.word) ? "off (setting discovery no)" : "off (Samba is not among the protocols)");
    return;
  }
  // smbd's state is read once. A daemon must be active only while smbd is; with smbd stopped, an
  // installed daemon passes as "installed".
  const bool serving = systemd(std::string(kSamba.unit), "is-active");
  for (const DiscoveryService& d : kDiscoveryServices) {
    const std::string subject = "discovery " + std::string(d.unit);
    // A missing package is tested first, so a daemon that is not installed never also gets the
    // not-running warning.
    if (!isInstalled(d)) {
      f.warned(subject, "package " + std::string(d.package) + " not installed: " + std::string(d.clients) +
                            " clients do not find the server");
    } else if (serving && !systemd(std::string(d.unit), "is-active")) {
      f.warned(subject, "not running while smbd runs (start or enable runs it)");
    } else {
      f.passed(subject, serving ? "running" : "installed");
    }
  }
}

void checkAppleParameters(Findings& f, const share& sh, const SambaView& expected, const SambaView& actual) {
  bool same = true;
  for (std::string_view key : kAppleCheckedParameters) {
    const std::string name(key);
    const auto want = expected.value(sh.name, name);
    const auto have = actual.value(sh.name, name);
    // Two absent values count as equal. A value present on only one side is reported as a
    // mismatch.
    if (want == have) continue;
    same = false;
    f.failed(shareSubject(sh.name), "testparm: " + name + " is " + shown(have) + ", the settings give " + shown(want));
  }
  // The pass line needs both no mismatch and Apple's extensions on the share; a plain share
  // without mismatches adds nothing.
  if (same && hasAppleExtensions(sh)) {
    f.passed(shareSubject(sh.name), isTimeMachine(sh) ? "testparm: Apple's extensions and Time Machine hold"
                                                      : "testparm: Apple's extensions hold");
  }
}

void checkAppleShares(Findings& f, const fsSettings& s) {
  std::vector<std::string> with, without;
  for (const share& sh : s.shares) {
    if (!sh.isSambaShare()) continue;
    (hasAppleExtensions(sh) ? with : without).push_back(sh.name);
    if (isTimeMachine(sh) && s.hasRecycleBin(sh)) {
      f.warned(shareSubject(sh.name),
               "Time Machine share with a recycle bin: what a backup drops piles up in .recycle, outside its size "
               "limit (set recycle no for it)");
    }
  }
  // Warns only when both lists are non-empty; for example, share a with extensions and share b
  // without yields one "macos" warning that names both.
  if (!with.empty() && !without.empty()) {
    f.warned("macos", "shares " + joinWords(with, ", ") + " use Apple's extensions and " + joinWords(without, ", ") +
                          " do not: a Mac that connects to one without them first goes without them everywhere");
  }
}

}  // namespace brindle::fileserver
