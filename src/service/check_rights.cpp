// The rights in `check`: for every share, every READ and WRITE principal
// and, on a guest share, the guests get the right they are configured to
// have, as the rights model decides it from Samba's reading and the disk.
#include <algorithm>

#include "accounts/listings.h"
#include "common/utf8.h"
#include "generate/acl_entries.h"
#include "host/paths.h"
#include "host/principal.h"
#include "service/check_areas.h"
#include "service/rights.h"
#include "service/rights_facts.h"
#include "service/samba_view.h"

namespace brindle::fileserver {

namespace {

struct Configured {
  Principal principal;
  Right right;
};

// The principals of a share with their configured right: WRITE wins over
// READ for a principal named in both.
std::vector<Configured> configured(const share& sh) {
  std::vector<Configured> out;
  for (const AccessList& list : kAccessLists) {
    for (const std::string& word : splitFields(sh.value(list.key))) {
      const Principal p = principal(word);
      auto it = std::find_if(out.begin(), out.end(), [&](const Configured& c) { return c.principal.word() == p.word(); });
      const Right right = list.write ? Right::write : Right::read;
      if (it == out.end()) {
        out.push_back({p, right});
      } else {
        it->right = std::max(it->right, right);
      }
    }
  }
  return out;
}

void line(Findings& f, const share& sh, const std::string& who, Right want, const RightsVerdict& v) {
  Finding finding{"ok", shareSubject(sh.name), "", sh.name, who, rightText(want), rightText(v)};
  if (!v.known) {
    finding.level = "warn";
    finding.message = who + ": configured " + finding.configured + ", enforced unknown: needs root";
  } else if (v.right == want) {
    finding.message = who + ": " + finding.configured + ", as configured";
  } else {
    finding.level = "fail";
    finding.message = who + ": configured " + finding.configured + ", enforced " + finding.enforced + ": " +
                      (v.deciding.empty() ? std::string("no reason found") : v.deciding);
  }
  f.record(std::move(finding));
}

}  // namespace

void checkRights(Findings& f, const fsSettings& s, AccountLookup& accounts) {
  std::optional<SambaView> view;
  const bool samba = std::any_of(s.shares.begin(), s.shares.end(), [](const share& sh) { return sh.isSambaShare(); });
  if (samba) {
    auto read = sambaView(paths::kSmbConf);
    if (!read) {
      f.failed("rights", "cannot read Samba's configuration: " + read.error().message());
      return;
    }
    view = std::move(*read);
  }
  const auto smbAccounts = samba ? knownSmbAccounts() : std::nullopt;
  for (const share& sh : s.shares) {
    const bool viaSamba = sh.isSambaShare();
    RightsFacts facts = gatherRightsFacts(sh, view.value_or(SambaView{}), accounts);
    auto decide = [&](const RightsIdentity& who) { return viaSamba ? decideRights(who, facts) : decideDiskRights(who, facts); };
    for (const Configured& c : configured(sh)) {
      const std::string who = std::string(c.principal.kind()) + " " + c.principal.name;
      if (c.principal.group) {
        const auto group = accounts.group(c.principal.name);
        if (!group) continue;  // the account check names it
        facts.smbAccount = true;  // a member logs in with an account
        line(f, sh, who, c.right, decide(memberIdentity(*group)));
      } else {
        const auto user = accounts.user(c.principal.name);
        if (!user) continue;
        facts.smbAccount = hasSmbAccount(smbAccounts, user->name);
        line(f, sh, who, c.right, decide(userIdentity(*user, accounts)));
      }
    }
    if (hasGuestRead(sh)) {
      facts.anonymous = true;
      facts.smbAccount = false;
      RightsIdentity guest{"guests", static_cast<uid_t>(-1), static_cast<gid_t>(-1), {}, false};
      if (!viaSamba) {
        // Without Samba, everybody else's entry is what guests get.
        guest.anyMember = true;
      }
      line(f, sh, "guests", Right::read, decide(guest));
    }
  }
}

}  // namespace brindle::fileserver
