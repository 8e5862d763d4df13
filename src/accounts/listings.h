// Readers of the account databases and the users and groups tables.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "host/account_rows.h"
#include "store/settings.h"

namespace brindle::fileserver {

std::vector<std::string> smbAccounts();
// The Samba accounts, sorted; nothing when this process may not read
// Samba's account database (it is root's).
std::optional<std::vector<std::string>> knownSmbAccounts();
std::vector<Row> sharingGroups();
// The sharing groups table: each fileshare or share-* group and its members.
std::string groupsText();
// The users table: Samba accounts and sharing-only users, their kind and
// their shares.
std::string usersText(const fsSettings& s);

}  // namespace brindle::fileserver
