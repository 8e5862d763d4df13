// The shares as their walks see them, from the account lookup of a report:
// the resolved folder and the entries each gives, and the traverse entries
// each walk sets on the folders on the way to the shares inside it.
#pragma once

#include <optional>
#include <vector>

#include "accounts/lookup.h"
#include "generate/traverse_entries.h"
#include "store/settings.h"

namespace brindle::fileserver {

struct ShareTrees {
  std::vector<std::optional<ShareTree>> trees;  // by share index; none when the folder is missing
  std::vector<TraverseMap> traverse;            // by share index
};

// Principals that do not exist are left out, as the walk leaves them out.
ShareTrees shareTrees(const fsSettings& s, AccountLookup& accounts);

}  // namespace brindle::fileserver
