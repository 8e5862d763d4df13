/*
 * Resolves the user and the share named on the command line, reads Samba's effective
 * configuration, and reports one user's right on one share along with its reasons. A Samba share
 * that Samba will not let the account log into as itself is refused before any other fact is
 * gathered. Otherwise the share's facts, the Samba view and the user's identity go to
 * decideRights, and its verdict and reasons become the report's lines.
 */
#include "service/access.h"

#include "accounts/listings.h"
#include "accounts/lookup.h"
#include "accounts/samba_accounts.h"
#include "common/quote.h"
#include "host/paths.h"
#include "host/principal.h"
#include "service/rights.h"
#include "service/rights_facts.h"
#include "service/samba_view.h"
#include "store/patterns.h"

namespace brindle::fileserver {

Result<std::string> accessText(const fsSettings& s, const std::vector<std::string>& args) {
  if (args.size() < 2) return fail("usage: brindle fileserver access <user> <share>");
  AccountLookup accounts;
  const std::string& name = args[0];
  // A name that principalName rejects is not looked up at all, so it is reported the same way as
  // an unknown user.
  const auto user = principalName(name) ? accounts.user(name) : std::nullopt;
  if (!user) return fail("unknown user " + quote(name));
  const share* sh = s.findShare(args[1]);
  if (sh == nullptr) return fail("unknown share " + quote(args[1]));

  auto view = sambaView(paths::kSmbConf);
  if (!view) return fail(view.error());

  // An account Samba does not let in as itself has no right over SMB,
  // whatever the lists and the disk would give it.
  if (sh->isSambaShare()) {
    if (auto refused = sambaLoginRefusal(user->name)) {
      return "no access\n  samba: " + *refused + ": no login as " + user->name + "\n";
    }
  }
  RightsFacts facts = gatherRightsFacts(*sh, *view, accounts);
  // Samba's account list is consulted only for a share that is both served and seen in the Samba
  // view.
  if (facts.served && facts.seen) facts.smbAccount = hasSmbAccount(knownSmbAccounts(), user->name);
  const RightsVerdict v = decideRights(userIdentity(*user, accounts), facts);
  std::string text = rightText(v) + "\n";
  for (const std::string& reason : v.reasons) text += "  " + reason + "\n";
  return text;
}

}  // namespace brindle::fileserver
