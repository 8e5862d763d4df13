// The shares Samba serves that the settings do not keep: Debian's [homes],
// [printers] and [print$], and shares written into smb.conf by hand. Each is
// a path to data that the settings do not govern.
#pragma once

#include <string>
#include <vector>

#include "service/samba_view.h"
#include "store/settings.h"

namespace brindle::fileserver {

struct ForeignShare {
  std::string name;
  // Where it leads, who can reach it and how, and what to do about it.
  std::string text;
};

// The sections of Samba's reading of smb.conf, other than [global], that no
// share of the settings served over SMB keeps (names compared as Samba does,
// without regard to case), and that are available.
std::vector<ForeignShare> foreignShares(const SambaView& view, const fsSettings& s);

}  // namespace brindle::fileserver
