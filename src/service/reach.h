// Whether a share's READ and WRITE principals can reach its folder through
// the folders above it that no share kept here holds (the folders inside
// other shares get traverse entries). The kernel decides with the
// principal's groups; a named group counts as a member of it that no other
// entry matches.
#pragma once

#include <string>
#include <vector>

#include "accounts/lookup.h"
#include "store/settings.h"

namespace brindle::fileserver {

// One sentence per principal that a folder on the way stops, naming the
// principal, the folder and a command that lets it pass; empty when all
// pass (or the share folder does not exist).
std::vector<std::string> unreachable(const fsSettings& s, const share& sh, AccountLookup& accounts);

// The check run before a share's READ or WRITE changes: refuses when a
// principal of `changed` (the share with its new values) cannot reach it.
Status checkReachable(const fsSettings& s, const share& changed);

}  // namespace brindle::fileserver
