// The accounts in `check`: every principal the shares name exists, every
// Samba account has its system account.
#include "service/check_areas.h"

#include <algorithm>
#include <map>

#include "accounts/listings.h"
#include "common/lines.h"
#include "common/utf8.h"
#include "generate/acl_entries.h"
#include "host/principal.h"

namespace brindle::fileserver {

// Collects every word of every share's access lists along with where it is named, then adds one
// finding per distinct principal, followed by one per Samba account.
void checkAccounts(Findings& f, const fsSettings& s, AccountLookup& accounts) {
  std::map<std::string, std::vector<std::string>> named;  // principal -> "share (KEY)"
  for (const share& sh : s.shares) {
    for (const AccessList& list : kAccessLists) {
      for (const std::string& word : splitFields(sh.value(list.key))) {
        auto& where = named[word];
        const std::string place = sh.name + " (" + std::string(list.key) + ")";
        // The place reads like "docs (READ)". A principal repeated in the same list of one share
        // gets that place only once.
        if (std::find(where.begin(), where.end(), place) == where.end()) where.push_back(place);
      }
    }
  }
  // std::map iterates by word, so these findings come out sorted by principal rather than in share
  // order.
  for (const auto& [word, where] : named) {
    const Principal p = principal(word);
    // The principal's parsed kind decides whether it is looked up as a group or as a user.
    const bool exists = p.group ? accounts.group(p.name).has_value() : accounts.user(p.name).has_value();
    const std::string subject = std::string(p.kind()) + " " + p.name;
    if (exists) {
      f.passed(subject, "exists");
    } else {
      f.failed(subject, "no such " + std::string(p.kind()) + ", named in " + joinWords(where, ", "));
    }
  }
  const auto samba = knownSmbAccounts();
  if (!samba) f.warned("samba accounts", "unknown: needs root (Samba's account database is root's)");
  // When the Samba account list is unavailable, the warning above stands alone and this loop runs
  // over an empty list.
  for (const std::string& name : samba.value_or(std::vector<std::string>{})) {
    if (accounts.user(name)) {
      f.passed("user " + name, "Samba account with a system account");
    } else {
      f.failed("user " + name, "Samba account without a system account");
    }
  }
}

}  // namespace brindle::fileserver
