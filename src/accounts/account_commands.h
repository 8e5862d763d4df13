// The user and group actions.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/error.h"
#include "store/settings.h"

namespace brindle::fileserver {

Status changeAccount(fsSettings& s, std::string_view action, const std::vector<std::string>& args,
                     const ApplyStep& apply);
// Strips a user name or "@group" from the access lists of every share.
Status removePrincipal(fsSettings& s, std::string_view principal);

}  // namespace brindle::fileserver
