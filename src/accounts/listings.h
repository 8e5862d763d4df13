// Readers of the account databases and the users and groups tables.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "store/settings.h"

namespace brindle::fileserver {

using Row = std::vector<std::string>;

// Colon-separated rows of a tool's standard output; never fails.
std::vector<Row> accountRows(const std::string& tool, const std::vector<std::string>& args);
std::vector<std::string> smbAccounts();
// The Samba accounts, sorted; nothing when this process may not read
// Samba's account database (it is root's).
std::optional<std::vector<std::string>> knownSmbAccounts();
std::vector<Row> sharingGroups();
void printGroups();
void printUsers(const fsSettings& s);

}  // namespace brindle::fileserver
