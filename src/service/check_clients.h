// The check lines of what clients see: the discovery daemons and the Samba
// parameters of Apple's extensions, as testparm reads them.
#pragma once

#include "service/findings.h"
#include "service/samba_view.h"
#include "store/settings.h"

namespace brindle::fileserver {

// The discovery daemons: a missing package or a daemon that is not running
// while Samba runs is a warning.
void checkDiscovery(Findings& f, const fsSettings& s);
// The parameters of MACOS, TIMEMACHINE and TIMEMACHINE_SIZE of one served
// share, testparm's reading of smb.conf (`actual`) against its reading of
// the generated texts (`expected`).
void checkAppleParameters(Findings& f, const share& sh, const SambaView& expected, const SambaView& actual);
// Warnings about how the served shares use Apple's extensions: mixed with
// shares without them (a Mac that connects to one of those first goes
// without the extensions on every share), and Time Machine shares with a
// recycle bin (the parts a backup drops pile up there, outside its limit).
void checkAppleShares(Findings& f, const fsSettings& s);

}  // namespace brindle::fileserver
