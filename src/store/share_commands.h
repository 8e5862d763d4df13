// "share-add", "share-remove", "share ... [show | set]" and the shares table.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/error.h"
#include "store/settings.h"

namespace brindle::fileserver {

Status changeShare(fsSettings& s, std::string_view action, const std::vector<std::string>& args,
                   const ApplyStep& apply);
void listShares(const fsSettings& s);
// Principals must name existing users and groups; returns them one space apart.
Result<std::string> checkPrincipals(const std::string& value);

}  // namespace brindle::fileserver
