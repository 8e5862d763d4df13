// The disk half of `check`: the ACL entries a share's settings give, compared
// with what the folder (and, walked, every file below) holds.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "accounts/lookup.h"
#include "common/error.h"
#include "generate/acl_walk.h"
#include "host/posix_acl.h"
#include "store/settings.h"

namespace brindle::fileserver {

// Permissions on folders by account id; files get the same without the x.
struct ExpectedAcl {
  std::map<unsigned, unsigned> users;
  std::map<unsigned, unsigned> groups;
  unsigned other = 0;
  // Folder -> principals with x alone on its access ACL (principals of a
  // share inside, on the way to it) unless named above.
  std::map<std::string, std::vector<NamedEntry>> traverse;
};

// Principals that do not exist are left out (the account check names them).
Result<ExpectedAcl> expectedAcl(const share& sh, AccountLookup& accounts);

// How one file's access ACL (and a folder's default ACL) differs, one plain
// sentence per difference; empty when it holds exactly the expected entries.
std::vector<std::string> aclDifferences(const std::string& path, bool folder, const ExpectedAcl& expected,
                                        AccountLookup& accounts);
// The same for ACLs already read (`defaults` for a folder only); `folder`
// names a folder whose access ACL also holds its traverse entries.
std::vector<std::string> aclDifferences(const PosixAcl& access, const PosixAcl* defaults, const ExpectedAcl& expected,
                                        AccountLookup& accounts, const std::string* folder = nullptr);

struct WalkResult {
  size_t files = 0;
  size_t differing = 0;
  std::vector<std::string> firstDiffering;
  size_t closedToOthers = 0;  // files or folders `other` cannot read
  std::vector<std::string> firstClosed;
  size_t unreadable = 0;  // parts of the tree the walk could not read
  std::vector<std::string> firstUnreadable;  // their errors
  // Compared only: folders whose owner holds more than the settings give them.
  size_t overOwned = 0;
  std::vector<std::string> firstOverOwned;
};

inline constexpr size_t kFirstPaths = 5;

// The walks of `check --deep`, by share name.
using DeepWalks = std::map<std::string, WalkResult>;

// Walks below `root` with the descriptor walker, without following symbolic
// links and without entering the folders in `skip` (other shares), to any
// depth up to `maxDepth`. Folders and regular files count. With `compare` off
// only the read-by-others test runs. `label` names the walk in the progress
// line shown on a terminal.
WalkResult walkShare(const std::string& root, const std::set<std::string>& skip, const ExpectedAcl& expected,
                     bool compare, size_t maxDepth, AccountLookup& accounts, const std::string& label);

}  // namespace brindle::fileserver
