/*
 * Checks foreignShares against a testparm-style listing holding the Debian default sections, a
 * kept share whose case differs from the settings, one the settings hold but not over SMB, a guest
 * share with a write list, and an unavailable share.
 */
#include "service/foreign_shares.h"

#include <gtest/gtest.h>

namespace brindle::fileserver {

// What testparm -s -v prints for Debian's smb.conf with a kept share and two
// written by hand (global parameters cut to the ones that matter here).
const char* kListing =
    "[global]\n\tguest ok = No\n\tread only = Yes\n\tvalid users = \n\twrite list = \n\tprintable = No\n"
    "\tavailable = Yes\n\tpath = \n"
    "[homes]\n\tbrowseable = No\n\tcomment = Home Directories\n\tvalid users = %S\n"
    "[printers]\n\tbrowseable = No\n\tpath = /var/tmp\n\tprintable = Yes\n"
    "[print$]\n\tpath = /var/lib/samba/printers\n"
    "[Docs]\n\tpath = /srv/docs\n\tvalid users = ann\n"
    "[team]\n\tpath = /srv/team\n\tread only = No\n\tvalid users = ann @staff\n"
    "[pub]\n\tpath = /srv/pub\n\tguest ok = Yes\n\twrite list = bob\n"
    "[old]\n\tpath = /srv/old\n\tavailable = No\n";

TEST(ForeignShares, NamesWhereWhoAndHow) {
  fsSettings s;
  // docs keeps [Docs] even though the case differs.
  s.shares.push_back(share{"docs", {{"SMB", "yes"}, {"PATH", "/srv/docs"}}});
  s.shares.push_back(share{"team", {{"SMB", "no"}, {"PATH", "/srv/team"}}});  // not served over SMB: not kept
  std::vector<std::string> got;
  for (const ForeignShare& f : foreignShares(parseSambaView(kListing), s)) got.push_back(f.name + ": " + f.text);
  const std::string out = "Samba serves it outside the settings: ";
  // Listed in the listing's order, without [global], [Docs] and [old]. homes, printers and print$
  // are offered only removal, while team and pub are offered share-adopt.
  const std::vector<std::string> want = {
      "homes: " + out + "home folders, each account its own, read only; remove it from smb.conf unless it is wanted",
      "printers: " + out + "/var/tmp, every account, printing; remove it from smb.conf unless it is wanted",
      "print$: " + out +
          "/var/lib/samba/printers, every account, read only; remove it from smb.conf unless it is wanted",
      "team: " + out +
          "/srv/team, valid users ann @staff, read and write; brindle fileserver share-adopt team takes it into the settings",
      "pub: " + out +
          "/srv/pub, guests without a password, read only, write list bob; brindle fileserver share-adopt pub takes it "
          "into the settings",
  };
  EXPECT_EQ(got, want);
}

}  // namespace brindle::fileserver
