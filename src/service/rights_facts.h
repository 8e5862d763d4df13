// Gathers the facts of the rights model for one share: Samba's reading of
// the configuration, the folders on the way with their ACLs, and lookups
// through the account lookup of the report.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "accounts/lookup.h"
#include "service/rights.h"
#include "service/samba_view.h"
#include "store/settings.h"

namespace brindle::fileserver {

// `smbAccounts`: the Samba accounts, or nothing when they cannot be read.
RightsFacts gatherRightsFacts(const share& sh, const SambaView& view, AccountLookup& accounts);

// The identity of a user as the kernel sees them.
RightsIdentity userIdentity(const UserAccount& user, AccountLookup& accounts);
// A member of the group that no other entry matches.
RightsIdentity memberIdentity(const GroupAccount& group);

// Whether `name` has a Samba account: nothing when unknown.
std::optional<bool> hasSmbAccount(const std::optional<std::vector<std::string>>& smbAccounts, const std::string& name);

}  // namespace brindle::fileserver
