/*
 * Reads Samba account state from pdbedit -L -v text and applies Samba's letter-case rules to
 * names. parseSambaAccounts starts a record at each "Unix username" line and fills the latest
 * record from later key: value lines, judging times against `now`. sambaAccountStates supplies
 * that text at the current time. sambaAccountFor finds the record for a name, and sambaLoginBlock
 * turns its flags into a reason. sambaLoginRefusal combines the lower-case login rule with that
 * block, and checkSambaName refuses names that differ from others only in letter case.
 */
#include "accounts/samba_accounts.h"

#include <algorithm>

#include "accounts/listings.h"
#include "common/lines.h"
#include "common/process.h"
#include "common/quote.h"
#include "common/utf8.h"

namespace brindle::fileserver {

namespace {

// A time as pdbedit prints it: "0", "never" or "Wed, 06 Feb 2036 15:06:39
// UTC" (in the server's time zone). Nothing for "never" or an unreadable
// text.
std::optional<std::time_t> pdbeditTime(const std::string& text) {
  // "0" is the epoch, so it always counts as past in isPast.
  if (text == "0") return 0;
  std::tm tm{};
  // The weekday, date and time are parsed, and `rest` points at the zone name that follows;
  // "never" fails here and gives nothing.
  const char* rest = ::strptime(text.c_str(), "%a, %d %b %Y %H:%M:%S", &tm);
  if (rest == nullptr) return std::nullopt;
  const std::string zone = trimSpace(rest);
  // UTC and GMT times are converted as UTC. Any other zone is read as local time, with tm_isdst =
  // -1 leaving daylight saving to mktime.
  if (zone == "UTC" || zone == "GMT") return ::timegm(&tm);
  tm.tm_isdst = -1;
  return std::mktime(&tm);
}

bool isPast(const std::string& text, std::time_t now) {
  const auto t = pdbeditTime(text);
  // An unreadable time or "never" is not past, and a time equal to `now` is.
  return t && *t <= now;
}

}  // namespace

std::vector<SambaAccountState> parseSambaAccounts(const std::string& verbose, std::time_t now) {
  std::vector<SambaAccountState> accounts;
  for (const std::string& line : splitLines(verbose)) {
    const size_t colon = line.find(':');
    // Lines with no colon, such as the dashed separator, are skipped.
    if (colon == std::string::npos) continue;
    const std::string key = trimSpace(line.substr(0, colon));
    // Only the first colon splits the line, so a value like "Wed, 06 Feb 2036 15:06:39 UTC" keeps
    // its own colons.
    const std::string value = trimSpace(line.substr(colon + 1));
    if (key == "Unix username") {
      accounts.push_back({value});
      continue;
    }
    // Key lines before the first "Unix username" have no record to fill and are ignored.
    if (accounts.empty()) continue;
    SambaAccountState& a = accounts.back();
    if (key == "Account Flags") {
      const size_t open = value.find('['), close = value.find(']');
      // Flags are the text between the brackets. A missing or reversed bracket gives "", which
      // clears both D and L.
      const std::string flags = open == std::string::npos || close == std::string::npos || close < open
                                    ? ""
                                    : value.substr(open + 1, close - open - 1);
      a.disabled = flags.find('D') != std::string::npos;
      a.locked = flags.find('L') != std::string::npos;
    } else if (key == "Password must change") {
      a.passwordExpired = isPast(value, now);
    } else if (key == "Kickoff time") {
      a.accountExpired = isPast(value, now);
    }
  }
  return accounts;
}

std::vector<SambaAccountState> sambaAccountStates() {
  RunOptions options;
  options.output = RunOptions::Output::Stdout;
  return parseSambaAccounts(runProgram({"pdbedit", "-L", "-v"}, options).output, std::time(nullptr));
}

std::optional<SambaAccountState> sambaAccountFor(const std::vector<SambaAccountState>& accounts,
                                                 const std::string& name) {
  // Compares lower-cased names and returns the first record that matches, for example "dan" finds
  // "Dan".
  const std::string lower = asciiLower(name);
  for (const SambaAccountState& a : accounts) {
    if (asciiLower(a.name) == lower) return a;
  }
  return std::nullopt;
}

std::optional<std::string> sambaLoginBlock(const SambaAccountState& a) {
  // When several reasons hold, the first in this order is reported: disabled, expired, locked,
  // then password expiry.
  if (a.disabled) return "the Samba account " + a.name + " is disabled";
  if (a.accountExpired) return "the Samba account " + a.name + " has expired";
  if (a.locked) return "the Samba account " + a.name + " is locked after failed logins";
  if (a.passwordExpired) return "the Samba password of " + a.name + " has expired and must be changed first";
  return std::nullopt;
}

bool isSambaPasswordChangeRequired(const SambaAccountState& a) { return a.passwordExpired; }

std::string sambaLoginUser(const std::string& login, const std::vector<std::string>& systemUsers) {
  const std::string lower = asciiLower(login);
  // Needs an exact lower-case entry: "Lee" with {"Lee", "lee"} gives "lee", but with only {"Lee"}
  // gives "Lee".
  if (std::find(systemUsers.begin(), systemUsers.end(), lower) != systemUsers.end()) return lower;
  return login;
}

Status checkSambaName(const std::string& name, const std::vector<std::string>& sambaNames,
                      const std::vector<std::string>& systemUsers) {
  const std::string lower = asciiLower(name);
  for (const std::string& other : sambaNames) {
    // The `other != name` test skips the same account, so enabling an existing account again
    // passes.
    if (other != name && asciiLower(other) == lower) {
      return fail("the Samba account " + quote(other) + " differs from " + quote(name) +
                  " only in letter case, which Samba ignores: it would be overwritten");
    }
  }
  for (const std::string& other : systemUsers) {
    if (other != name && asciiLower(other) == lower) {
      return fail("the system user " + quote(other) + " differs from " + quote(name) +
                  " only in letter case: Samba would log both in as " + quote(sambaLoginUser(name, systemUsers)));
    }
  }
  return ok();
}

std::optional<std::string> sambaLoginRefusal(const std::string& user) {
  const std::string lower = asciiLower(user);
  // Only a name with upper-case letters can be taken for a different user. The getent row must be
  // exactly the lower-case name.
  if (lower != user) {
    const std::vector<Row> rows = getentRows("passwd", {lower});
    if (!rows.empty() && rows.front().front() == lower) {
      return "Samba logs the name " + user + " in as the system user " + lower +
             " (it tries a login name in lower case first)";
    }
  }
  // Runs pdbedit on every call; the lookup ignores letter case.
  const auto account = sambaAccountFor(sambaAccountStates(), user);
  if (!account) return std::nullopt;
  return sambaLoginBlock(*account);
}

std::vector<std::string> systemUserNames() {
  std::vector<std::string> names;
  for (const Row& row : getentRows("passwd")) {
    if (!row.empty()) names.push_back(row[0]);
  }
  return names;
}

}  // namespace brindle::fileserver
