/*
 * Runs every area of `check` in a fixed order into one Findings list. One AccountLookup is shared
 * by the areas that resolve names. checkFolders fills the DeepWalks that checkOwnersBelow reads
 * afterwards, so checkFolders must run first.
 */
#include "service/check.h"

#include "service/check_areas.h"
#include "service/check_clients.h"

#include "host/nfs_server.h"

namespace brindle::fileserver {

Result<Findings> checkServer(const fsSettings& s, const std::vector<std::string>& args) {
  bool deep = false;
  for (const std::string& a : args) {
    // Any argument but --deep, --json included, fails here with the usage text; --deep may be
    // repeated.
    if (a != "--deep") return fail("usage: brindle fileserver check [--deep] [--json]");
    deep = true;
  }
  Findings f;
  AccountLookup accounts;
  checkServices(f, s);
  checkSamba(f, s);
  DeepWalks walks;
  checkFolders(f, s, deep, accounts, walks);
  checkFolderOwners(f, s, accounts);
  checkOwnersBelow(f, s, walks);
  checkReach(f, s, accounts);
  checkRights(f, s, accounts);
  // Without an NFS server, a single missing-server check takes the place of both NFS areas.
  if (hasNfsServer()) {
    checkNfs(f, s);
    checkNfsTruth(f, s);
  } else {
    checkNfsServerMissing(f, s);
  }
  checkOtherPaths(f, s);
  checkAccounts(f, s, accounts);
  checkSambaAccounts(f, s);
  checkConflicts(f, s, accounts);
  checkFirewall(f, s);
  checkAppleShares(f, s);
  checkDiscovery(f, s);
  return f;
}

}  // namespace brindle::fileserver
