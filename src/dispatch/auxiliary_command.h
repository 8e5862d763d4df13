// The auxiliary commands: samba-includes, local-networks, valid-network.
#pragma once

#include <string>
#include <vector>

#include "common/error.h"

namespace brindle::fileserver {

Status run(const std::vector<std::string>& words);

}  // namespace brindle::fileserver
