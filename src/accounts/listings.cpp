#include "accounts/listings.h"

std::vector<Row> accountRows(const std::string&, const std::vector<std::string>&) { return {}; }
std::vector<std::string> smbAccounts() { return {}; }
std::vector<Row> sharingGroups() { return {}; }
void printGroups() {}
void printUsers(const fsSettings&) {}
