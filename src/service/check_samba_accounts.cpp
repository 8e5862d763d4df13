// Samba's accounts in `check`: configured users whose Samba account cannot
// log in, and system users Samba takes for one account because their names
// differ only in letter case.
#include "service/check_areas.h"

#include <algorithm>
#include <map>
#include <set>

#include "accounts/samba_accounts.h"
#include "common/utf8.h"
#include "generate/acl_entries.h"
#include "host/principal.h"

namespace brindle::fileserver {

void checkSambaAccounts(Findings& f, const fsSettings& s) {
  std::set<std::string> configured;
  for (const share& sh : s.shares) {
    for (const AccessList& list : kAccessLists) {
      for (const std::string& word : splitFields(sh.value(list.key))) {
        if (const Principal p = principal(word); !p.group) configured.insert(p.name);
      }
    }
  }
  const std::vector<SambaAccountState> states = sambaAccountStates();
  size_t found = 0;
  for (const std::string& name : configured) {
    const auto account = sambaAccountFor(states, name);
    if (!account) continue;
    const std::string subject = "user " + name;
    if (account->disabled || account->accountExpired) {
      ++found;
      f.failed(subject, *sambaLoginBlock(*account) + ": " + name + " cannot log in");
    } else if (account->locked) {
      ++found;
      f.warned(subject, "the Samba account " + account->name + " is locked after failed logins");
    } else if (account->passwordExpired) {
      ++found;
      f.warned(subject, "the Samba password of " + account->name +
                            " has expired: no login until it is changed (brindle fileserver user-passwd " + name + ")");
    }
  }

  // System users whose names differ only in letter case, where one of them
  // is named in a share or has a Samba account.
  std::set<std::string> relevant;
  for (const std::string& name : configured) relevant.insert(asciiLower(name));
  for (const SambaAccountState& a : states) relevant.insert(asciiLower(a.name));
  std::map<std::string, std::vector<std::string>> byLower;
  const std::vector<std::string> users = systemUserNames();
  for (const std::string& name : users) {
    if (relevant.contains(asciiLower(name))) byLower[asciiLower(name)].push_back(name);
  }
  for (auto& [lower, names] : byLower) {
    if (names.size() < 2) continue;
    std::sort(names.begin(), names.end());
    ++found;
    const bool lowerExists = std::find(names.begin(), names.end(), lower) != names.end();
    f.failed("user " + names.front(), "system users " + joinWords(names, " and ") +
                                          " are one account to Samba, which ignores letter case in account names" +
                                          (lowerExists ? ": a login as any of them works as " + lower
                                                       : ": they share one Samba password"));
  }
  if (found == 0) f.passed("samba accounts", "every Samba account of a share's user can log in as itself");
}

}  // namespace brindle::fileserver
