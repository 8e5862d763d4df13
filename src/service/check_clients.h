// The check lines of what clients see: the discovery daemons and the Samba
// parameters of Apple's extensions, as testparm reads them.
#pragma once

#include <string>
#include <vector>

#include "service/samba_view.h"
#include "store/settings.h"

namespace brindle::fileserver {

struct CheckLine {
  enum class Level { Ok, Warn, Fail } level;
  std::string subject;
  std::string reason;
};

// The discovery daemons: a missing package or a daemon that is not running
// while Samba runs is a warning.
std::vector<CheckLine> checkDiscovery(const fsSettings& s);
// The parameters of MACOS, TIMEMACHINE and TIMEMACHINE_SIZE of one served
// share, testparm's reading of smb.conf (`actual`) against its reading of
// the generated texts (`expected`).
std::vector<CheckLine> checkAppleParameters(const share& sh, const SambaView& expected, const SambaView& actual);
// Warnings about how the served shares use Apple's extensions: mixed with
// shares without them (a Mac that connects to one of those first goes
// without the extensions on every share), and Time Machine shares with a
// recycle bin (the parts a backup drops pile up there, outside its limit).
std::vector<CheckLine> checkAppleShares(const fsSettings& s);

}  // namespace brindle::fileserver
