/*
 * Table tests for decideRights and decideDiskRights. Each case builds a share at /srv/docs with
 * Samba values and an ACL for the share folder, may edit one field of those facts, and then checks
 * the right in words and a part of the deciding reason. The helpers give the folders above read
 * and traverse for everybody. The lookups know only the group staff and the user nobody, so each
 * case changes just what it tests.
 */
#include "service/rights.h"

#include <gtest/gtest.h>

namespace brindle::fileserver {

namespace {

using T = AclEntry::Tag;
constexpr uid_t kAnn = 1001, kNobody = 65534;
constexpr gid_t kStaff = 2000, kAnnGroup = 1001, kNogroup = 65534;

// Owner and group are both id 0, and the folder reads without error.
FolderFacts folder(const std::string& path, std::vector<AclEntry> entries) {
  return FolderFacts{path, 0, 0, PosixAcl{std::move(entries)}, "", false};
}
// Builds the three base entries from permission digits, e.g. mode(7, 5, 5) is user::rwx,
// group::r-x, other::r-x.
std::vector<AclEntry> mode(unsigned owner, unsigned group, unsigned other) {
  return {{T::UserObj, 0, owner}, {T::GroupObj, 0, group}, {T::Other, 0, other}};
}
// Adds one named user or group entry and a mask. A mask below the entry's permissions, such as 5
// against 7, takes write away, which is what the "mask takes write" case expects.
std::vector<AclEntry> withNamed(std::vector<AclEntry> e, T tag, unsigned id, unsigned perms, unsigned mask = 7) {
  e.push_back({tag, id, perms});
  e.push_back({T::Mask, 0, mask});
  return e;
}

// ann is in her own group and in staff, so an ACL entry for staff can apply to her as well.
RightsIdentity ann() { return {"ann", kAnn, kAnnGroup, {kAnnGroup, kStaff}, false}; }
// Built the same way memberIdentity builds it: uid -1, the group as the only gid, and anyMember
// set.
RightsIdentity staffMember() { return {"a member of group staff", static_cast<uid_t>(-1), kStaff, {kStaff}, true}; }

// A share at /srv/docs, served by Samba with the given values.
RightsFacts facts(std::map<std::string, std::string> params, std::vector<AclEntry> docs) {
  RightsFacts f;
  f.params = std::move(params);
  // emplace keeps any "read only" value the caller gave, so Yes is only the default.
  f.params.emplace("read only", "Yes");
  f.mapToGuest = "Never";
  f.folders = {folder("/", mode(7, 5, 5)), folder("/srv", mode(7, 5, 5)), folder("/srv/docs", std::move(docs))};
  f.groupId = [](const std::string& n) -> std::optional<gid_t> {
    if (n == "staff") return kStaff;
    return std::nullopt;
  };
  f.userNamed = [](const std::string& n) -> std::optional<RightsIdentity> {
    if (n == "nobody") return RightsIdentity{"nobody", kNobody, kNogroup, {kNogroup}, false};
    return std::nullopt;
  };
  f.userName = [](uid_t id) { return id == kAnn ? std::string("ann") : std::to_string(id); };
  f.groupName = [](gid_t id) { return id == kStaff ? std::string("staff") : std::to_string(id); };
  return f;
}

TEST(Rights, SambaAndTheDiskTogether) {
  const auto annRwx = withNamed(mode(7, 0, 0), T::User, kAnn, 7);
  const auto staffRx = withNamed(mode(7, 0, 0), T::Group, kStaff, 5);
  struct Case {
    const char* name;
    RightsIdentity who;
    RightsFacts f;
    std::string right;
    std::string deciding;  // a part of the deciding reason; empty: none
  };
  // Takes the facts by value and applies one change, so a case alters a single field of the shared
  // setup.
  auto edit = [](RightsFacts f, auto change) {
    change(f);
    return f;
  };
  // The two "needs root" cases expect an unknown verdict in two situations: when the Samba account
  // cannot be known, and when a folder above cannot be read for lack of permission.
  const Case cases[] = {
      {"writer", ann(), facts({{"valid users", "ann"}, {"write list", "ann"}}, annRwx), "read and write", ""},
      {"Samba keeps it read only", ann(), facts({{"valid users", "ann"}, {"write list", "bob"}}, annRwx), "read only",
       "samba: write list does not name ann"},
      {"not a valid user", ann(), facts({{"valid users", "bob"}}, annRwx), "no access", "samba: valid users (bob)"},
      {"invalid user", ann(), facts({{"invalid users", "@staff"}}, annRwx), "no access", "samba: invalid users names @staff"},
      {"through a group", ann(), facts({{"valid users", "@staff"}}, staffRx), "read only", "samba: read only = yes"},
      {"a member of the group", staffMember(), facts({{"valid users", "@staff"}, {"write list", "@staff"}}, staffRx),
       "read only", "disk: /srv/docs: group entry group:staff:r-x"},
      {"a member is never matched by name", staffMember(), facts({{"valid users", "staff"}}, staffRx), "no access",
       "samba: valid users"},
      {"mask takes write", ann(), facts({{"write list", "ann"}}, withNamed(mode(7, 0, 0), T::User, kAnn, 7, 5)),
       "read only", "cut to r-x by mask::r-x"},
      {"folder above stops", ann(),
       edit(facts({{"write list", "ann"}}, annRwx), [](RightsFacts& f) { f.folders[1] = folder("/srv", mode(7, 0, 0)); }),
       "no access", "disk: /srv: other::--- (no user or group entry matches): ann cannot pass through"},
      {"traverse entry lets pass", ann(),
       edit(facts({{"write list", "ann"}}, annRwx),
            [](RightsFacts& f) { f.folders[1] = folder("/srv", withNamed(mode(7, 0, 0), T::User, kAnn, 1)); }),
       "read and write", ""},
      {"no Samba account", ann(), edit(facts({}, annRwx), [](RightsFacts& f) { f.smbAccount = false; }), "no access",
       "has no Samba account, so cannot log in"},
      {"unknown Samba account", ann(), edit(facts({}, annRwx), [](RightsFacts& f) { f.smbAccount.reset(); }),
       "unknown: needs root", "unknown: needs root"},
      {"folder above unreadable", ann(),
       edit(facts({}, annRwx),
            [](RightsFacts& f) {
              // Both the error and needsRoot are set, the way folderFacts sets them after EACCES.
              f.folders[1].error = "stat /srv: Permission denied";
              f.folders[1].needsRoot = true;
            }),
       "unknown: needs root", "unknown: needs root"},
      {"guests", RightsIdentity{"guests", 0, 0, {}, false},
       edit(facts({{"guest ok", "Yes"}}, mode(7, 0, 5)), [](RightsFacts& f) { f.anonymous = true; }), "read only", "samba"},
      {"guests not taken", RightsIdentity{"guests", 0, 0, {}, false},
       edit(facts({}, mode(7, 0, 5)), [](RightsFacts& f) { f.anonymous = true; }), "no access", "takes no guests"},
      {"no account, mapped to the guest", ann(),
       edit(facts({{"guest ok", "Yes"}}, mode(7, 0, 5)),
            [](RightsFacts& f) {
              // ann has no Samba account and map to guest is Bad User, so she is expected to get
              // the read only access that other::r-x gives the guest.
              f.smbAccount = false;
              f.mapToGuest = "Bad User";
            }),
       "read only", "samba"},
      {"root", RightsIdentity{"root", 0, 0, {0}, false}, facts({{"write list", "root"}}, mode(7, 0, 0)), "read and write", ""},
      {"not served", ann(), edit(facts({}, annRwx), [](RightsFacts& f) { f.served = false; }), "no access",
       "not served over Samba"},
  };
  // An empty deciding text requires v.deciding to be empty. Any other text only has to appear
  // somewhere in it, and the case name labels a failure.
  for (const Case& c : cases) {
    const RightsVerdict v = decideRights(c.who, c.f);
    EXPECT_EQ(rightText(v), c.right) << c.name;
    if (c.deciding.empty()) {
      EXPECT_EQ(v.deciding, "") << c.name;
    } else {
      EXPECT_NE(v.deciding.find(c.deciding), std::string::npos) << c.name << ": " << v.deciding;
    }
  }
}

// The reasons come Samba first, then disk. The deciding reason is Samba's, even though the mask
// would limit the disk to the same read only.
TEST(Rights, TheReasonsInOrder) {
  const RightsVerdict v =
      decideRights(ann(), facts({{"valid users", "ann"}}, withNamed(mode(7, 0, 0), T::User, kAnn, 7, 5)));
  const std::vector<std::string> want{
      "samba: valid users names ann",
      "samba: read only = yes: read only",
      "disk: /srv/docs: named entry user:ann:rwx, cut to r-x by mask::r-x: read, not write",
  };
  EXPECT_EQ(v.reasons, want);
  EXPECT_EQ(v.deciding, "samba: read only = yes: read only");  // Samba decides first
}

// Without Samba only the ACL counts. The staff member gets rwx from the named group entry, while
// bob, who matches no user or group entry, falls to other::---.
TEST(Rights, TheDiskAloneForAShareWithoutSamba) {
  RightsFacts f = facts({}, withNamed(mode(7, 0, 0), T::Group, kStaff, 7));
  f.served = false;
  EXPECT_EQ(rightText(decideDiskRights(staffMember(), f)), "read and write");
  EXPECT_EQ(rightText(decideDiskRights(RightsIdentity{"bob", 1002, 1002, {1002}, false}, f)), "no access");
}

}  // namespace

}  // namespace brindle::fileserver
