// The areas of `check`, each in a file of its own. Each adds its findings in
// the order it makes them and changes nothing.
#pragma once

#include "accounts/lookup.h"
#include "service/check_disk.h"
#include "service/findings.h"
#include "store/settings.h"

namespace brindle::fileserver {

void checkSamba(Findings& f, const fsSettings& s);
// With `deep`, the walk of each share's tree lands in `walks` by share name.
void checkFolders(Findings& f, const fsSettings& s, bool deep, AccountLookup& accounts, DeepWalks& walks);
void checkFolderOwners(Findings& f, const fsSettings& s, AccountLookup& accounts);
void checkOwnersBelow(Findings& f, const fsSettings& s, const DeepWalks& walks);
void checkNfs(Findings& f, const fsSettings& s);
void checkNfsTruth(Findings& f, const fsSettings& s);
void checkAccounts(Findings& f, const fsSettings& s, AccountLookup& accounts);
void checkSambaAccounts(Findings& f, const fsSettings& s);
void checkConflicts(Findings& f, const fsSettings& s, AccountLookup& accounts);
void checkFirewall(Findings& f, const fsSettings& s);
void checkServices(Findings& f, const fsSettings& s);
void checkOtherPaths(Findings& f, const fsSettings& s);
// Without the NFS server, in place of checkNfs.
void checkNfsServerMissing(Findings& f, const fsSettings& s);
void checkRights(Findings& f, const fsSettings& s, AccountLookup& accounts);
void checkReach(Findings& f, const fsSettings& s, AccountLookup& accounts);

}  // namespace brindle::fileserver
