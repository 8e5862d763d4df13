/*
 * Builds the account listings from getent and pdbedit output. smbAccounts sorts the first field of
 * each pdbedit -L row. knownSmbAccounts decides whether those accounts can be read at all.
 * sharingGroups filters the group table, and groupsText and usersText format fixed-width tables
 * from these. usersText merges the Samba names with sharing-only users, then reads each share's
 * WRITE and READ lists to show that user's access.
 */
#include "accounts/listings.h"

#include <unistd.h>

#include <algorithm>

#include "accounts/sharing_account.h"
#include "common/process.h"
#include "common/utf8.h"

namespace brindle::fileserver {

namespace {

// Compares whole fields rather than substrings, so "ann" does not match a list holding only
// "anna".
bool hasWord(std::string_view list, std::string_view word) {
  const std::vector<std::string> words = splitFields(list);
  return std::find(words.begin(), words.end(), word) != words.end();
}

}  // namespace

std::vector<std::string> smbAccounts() {
  std::vector<std::string> names;
  for (const Row& row : accountRows("pdbedit", {"-L"})) names.push_back(row[0]);
  std::sort(names.begin(), names.end());
  return names;
}

std::optional<std::vector<std::string>> knownSmbAccounts() {
  // As root the database is readable. Otherwise a trial run decides, and a failed run gives
  // nothing rather than an empty list, so callers can tell "unknown" from "none".
  if (::geteuid() == 0) return smbAccounts();
  RunOptions options;
  options.output = RunOptions::Output::Stdout;
  if (!runProgram({"pdbedit", "-L"}, options).status) return std::nullopt;
  return smbAccounts();
}

std::vector<Row> sharingGroups() {
  std::vector<Row> groups;
  for (Row& row : getentRows("group")) {
    // Rows under four fields are dropped because groupsText reads the member list at row[3].
    if (row.size() >= 4 && isSharingGroupName(row[0])) groups.push_back(std::move(row));
  }
  // Sorts by name only; rows with equal names keep getent's order.
  std::stable_sort(groups.begin(), groups.end(), [](const Row& a, const Row& b) { return a[0] < b[0]; });
  return groups;
}

std::string groupsText() {
  std::string out = padRight("GROUP", 24) + " MEMBERS\n";
  for (const Row& row : sharingGroups()) {
    out += padRight(row[0], 24) + " " + joinWords(splitList(row[3])) + "\n";
  }
  return out;
}

std::string usersText(const fsSettings& s) {
  const auto known = knownSmbAccounts();  // root's: unknown without root
  const std::vector<std::string> users = known.value_or(std::vector<std::string>{});
  std::vector<std::string> all = users;
  for (const Row& row : getentRows("passwd")) {
    if (isSharingUser(row)) all.push_back(row[0]);
  }
  std::sort(all.begin(), all.end());
  // A user who is both a Samba account and a sharing-only user appears once.
  all.erase(std::unique(all.begin(), all.end()), all.end());

  std::string out = padRight("USER", 20) + " " + padRight("KIND", 14) + " SHARES\n";
  for (const std::string& name : all) {
    const std::vector<Row> rows = getentRows("passwd", {name});
    std::string kind = !rows.empty() && isSharingUser(rows.front()) ? "sharing only" : "system";
    if (!known) {
      kind += ", Samba unknown: needs root";
    } else if (!std::binary_search(users.begin(), users.end(), name)) {
      kind += ", no Samba";
    }

    std::vector<std::string> access;
    for (const share& sh : s.shares) {
      // WRITE is checked first, so a name in both lists shows once, as "(rw)".
      if (hasWord(sh.value("WRITE"), name)) {
        access.push_back(sh.name + "(rw)");
      } else if (hasWord(sh.value("READ"), name)) {
        access.push_back(sh.name + "(ro)");
      }
    }
    const std::string list = access.empty() ? "-" : joinWords(access, " ");
    out += padRight(name, 20) + " " + padRight(kind, 14) + " " + list + "\n";
  }
  return out;
}

}  // namespace brindle::fileserver
