// "share-adopt <name>": takes a share that Samba serves from smb.conf (or a
// file smb.conf includes that the module does not own) into the settings,
// with the same rights for every login, and removes its section. A section
// with a parameter the settings cannot represent is refused before any
// change, each such parameter named.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "common/error.h"
#include "store/field_file.h"
#include "store/settings.h"

namespace brindle::fileserver {

struct AdoptPlan {
  Values values;                     // the share's values
  std::vector<std::string> refused;  // "force user = nobody (not kept by the settings)", ...
};

// Maps a section's own parameters (as written) onto a share's values.
AdoptPlan adoptValues(const std::vector<std::pair<std::string, std::string>>& params);

Status adoptShare(fsSettings& s, const std::vector<std::string>& args, const ApplyStep& apply);

}  // namespace brindle::fileserver
