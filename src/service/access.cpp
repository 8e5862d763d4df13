#include "service/access.h"

#include <sys/stat.h>

#include <algorithm>

#include "accounts/listings.h"
#include "accounts/lookup.h"
#include "accounts/samba_accounts.h"
#include "common/files.h"
#include "common/output.h"
#include "common/paths.h"
#include "common/posix_acl.h"
#include "common/principal.h"
#include "common/quote.h"
#include "common/utf8.h"
#include "service/samba_view.h"
#include "service/share_folder.h"
#include "store/patterns.h"

namespace brindle::fileserver {

namespace {

using acl_perm::kExecute;
using acl_perm::kRead;
using acl_perm::kWrite;

// Who reaches the disk: the user, or the guest account Samba maps them to.
struct Identity {
  UserAccount user;
  std::vector<gid_t> gids;
};

class Explanation {
 public:
  void reason(const std::string& text) { lines_ += "  " + text + "\n"; }
  void print(const std::string& result) const { writeOut(result + "\n" + lines_); }

 private:
  std::string lines_;
};

std::string membership(const Identity& who, gid_t gid) {
  return gid == who.user.gid ? "primary group" : "supplementary group";
}

// The word of a Samba user list that names the user, directly or through a
// group, with the reason in words.
std::optional<std::string> listMatch(const std::string& list, const Identity& who, AccountLookup& accounts) {
  std::string words = list;
  std::replace(words.begin(), words.end(), ',', ' ');
  for (const std::string& word : splitFields(words)) {
    if (const Principal p = sambaListPrincipal(word); p.group) {
      const auto group = accounts.group(p.name);
      if (group && std::find(who.gids.begin(), who.gids.end(), group->gid) != who.gids.end()) {
        return word + " (" + who.user.name + " is in group " + group->name + ", " + membership(who, group->gid) + ")";
      }
    } else if (asciiLower(word) == asciiLower(who.user.name)) {
      return word;
    }
  }
  return std::nullopt;
}

struct SambaRight {
  bool connect = false;
  bool write = false;
  std::optional<Identity> identity;  // who the disk sees
};

SambaRight explainSamba(const share& sh, const SambaView& view, const Identity& user, AccountLookup& accounts,
                        Explanation& out) {
  SambaRight right;
  if (sh.value("SMB") != "yes") {
    out.reason("samba: the share is not served over Samba");
    return right;
  }
  if (!view.has(sh.name)) {
    out.reason("samba: Samba does not see the share (testparm)");
    return right;
  }
  auto yes = [&](const char* key) { return asciiLower(view.value(sh.name, key).value_or("")) == "yes"; };
  const bool guestOk = yes("guest ok");

  Identity who = user;
  const std::vector<std::string> smbUsers = smbAccounts();
  // Samba's account names ignore letter case.
  if (std::none_of(smbUsers.begin(), smbUsers.end(),
                   [&](const std::string& a) { return asciiLower(a) == asciiLower(user.user.name); })) {
    const std::string mapping = view.value("global", "map to guest").value_or("");
    if (asciiLower(mapping) != "bad user") {
      out.reason("samba: " + user.user.name + " has no Samba account, so cannot log in (map to guest = " + mapping +
                 ")");
      return right;
    }
    if (!guestOk) {
      out.reason("samba: " + user.user.name + " has no Samba account, and the share takes no guests (guest ok = no)");
      return right;
    }
    const std::string guestName = view.value("global", "guest account").value_or("nobody");
    const auto guest = accounts.user(guestName);
    if (!guest) {
      out.reason("samba: " + user.user.name + " has no Samba account; the guest account " + guestName +
                 " does not exist");
      return right;
    }
    who = Identity{*guest, accounts.groupIds(*guest)};
    out.reason("samba: " + user.user.name + " has no Samba account: map to guest = " + mapping +
               " lets them in as the guest account " + guestName + " (guest ok = yes)");
  } else if (guestOk) {
    out.reason("samba: guest ok = yes, and " + user.user.name + " logs in with the Samba account");
  }

  if (auto m = listMatch(view.value(sh.name, "invalid users").value_or(""), who, accounts)) {
    out.reason("samba: invalid users names " + *m);
    return right;
  }
  const std::string valid = view.value(sh.name, "valid users").value_or("");
  if (splitFields(valid).empty()) {
    out.reason("samba: no valid users list: every account may connect");
  } else if (auto m = listMatch(valid, who, accounts)) {
    out.reason("samba: valid users names " + *m);
  } else {
    out.reason("samba: valid users (" + valid + ") names neither " + who.user.name + " nor a group of theirs");
    return right;
  }
  right.connect = true;
  right.identity = who;

  // Samba's order: read only, then read list, then write list.
  right.write = !yes("read only");
  std::string why = right.write ? "read only = no" : "read only = yes";
  if (auto m = listMatch(view.value(sh.name, "read list").value_or(""), who, accounts)) {
    right.write = false;
    why = "read list names " + *m;
  }
  if (auto m = listMatch(view.value(sh.name, "write list").value_or(""), who, accounts)) {
    right.write = true;
    why = "write list names " + *m;
  } else if (!right.write && !splitFields(view.value(sh.name, "write list").value_or("")).empty()) {
    why = "write list does not name " + who.user.name + " or a group of theirs, and " + why;
  }
  out.reason("samba: " + why + (right.write ? ": may write" : ": read only"));
  return right;
}

std::string entryName(const AclEntry& e, const Identity& who, AccountLookup& accounts) {
  switch (e.tag) {
    case AclEntry::Tag::UserObj: return "owner entry user::" + permText(e.perms);
    case AclEntry::Tag::User: return "named entry user:" + accounts.userName(e.id) + ":" + permText(e.perms);
    case AclEntry::Tag::GroupObj:
    case AclEntry::Tag::Group: {
      const std::string name = accounts.groupName(e.id);
      const std::string entry = e.tag == AclEntry::Tag::GroupObj ? "owning group entry group::" + permText(e.perms)
                                                                 : "group entry group:" + name + ":" + permText(e.perms);
      return entry + " (through group " + name + ", " + membership(who, e.id) + ")";
    }
    default: return "other::" + permText(e.perms) + " (no user or group entry matches)";
  }
}

std::string decisionText(const AclDecision& d, const Identity& who, AccountLookup& accounts) {
  std::string text = entryName(d.entry, who, accounts);
  if (d.mask && d.perms != d.entry.perms) text += ", cut to " + permText(d.perms) + " by mask::" + permText(*d.mask);
  return text;
}

struct DiskRight {
  bool read = false;
  bool write = false;
};

Result<AclDecision> decide(const std::string& path, const Identity& who, unsigned wanted) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return fail(systemError("stat " + path, errno));
  auto acl = readAcl(path);
  if (!acl) return fail(acl.error());
  return decideAccess(*acl, st.st_uid, st.st_gid, who.user.uid, who.gids, wanted);
}

DiskRight explainDisk(const std::string& folder, const Identity& who, AccountLookup& accounts, Explanation& out) {
  DiskRight right;
  if (who.user.uid == 0) {
    out.reason("disk: root passes every permission check");
    return {true, true};
  }
  // Every folder above must let the user through.
  for (std::string dir = dirName(folder);; dir = dirName(dir)) {
    auto d = decide(dir, who, kExecute);
    if (!d) {
      out.reason("disk: " + d.error().message());
      return right;
    }
    if (!d->granted) {
      out.reason("disk: " + dir + ": " + decisionText(*d, who, accounts) + ": " + who.user.name +
                 " cannot pass through");
      return right;
    }
    if (dir == "/") break;
  }
  auto read = decide(folder, who, kRead | kExecute);
  auto write = decide(folder, who, kWrite | kExecute);
  if (!read || !write) {
    out.reason("disk: " + (!read ? read.error() : write.error()).message());
    return right;
  }
  right.read = read->granted;
  right.write = write->granted;
  const bool sameEntry = read->entry.tag == write->entry.tag && read->entry.id == write->entry.id;
  if (sameEntry) {
    const std::string verdict = right.read && right.write ? "read and write"
                                : right.read              ? "read, not write"
                                : right.write             ? "write, not read"
                                                          : "neither read nor write";
    out.reason("disk: " + folder + ": " + decisionText(*read, who, accounts) + ": " + verdict);
  } else {
    out.reason("disk: " + folder + ": for reading " + decisionText(*read, who, accounts) +
               (right.read ? ": may read" : ": may not read"));
    out.reason("disk: " + folder + ": for writing " + decisionText(*write, who, accounts) +
               (right.write ? ": may write" : ": may not write"));
  }
  return right;
}

}  // namespace

Status explainAccess(const fsSettings& s, const std::vector<std::string>& args) {
  if (args.size() < 2) return fail("usage: brindle fileserver access <user> <share>");
  AccountLookup accounts;
  const std::string& name = args[0];
  const auto user = principalName(name) ? accounts.user(name) : std::nullopt;
  if (!user) return fail("unknown user " + quote(name));
  const share* sh = s.findShare(args[1]);
  if (sh == nullptr) return fail("unknown share " + quote(args[1]));

  auto view = sambaView(paths::kSmbConf);
  if (!view) return fail(view.error());

  Explanation out;
  // An account Samba does not let in as itself has no right over SMB,
  // whatever the lists and the disk would give it.
  if (sh->value("SMB") == "yes") {
    if (auto refused = sambaLoginRefusal(user->name)) {
      out.reason("samba: " + *refused + ": no login as " + user->name);
      out.print("no access");
      return ok();
    }
  }
  const Identity who{*user, accounts.groupIds(*user)};
  const SambaRight samba = explainSamba(*sh, *view, who, accounts, out);
  DiskRight disk;
  if (auto folder = shareFolder(sh->value("PATH")); !folder) {
    out.reason("disk: " + folder.error().message());
  } else {
    disk = explainDisk(*folder, samba.identity.value_or(who), accounts, out);
  }
  const bool read = samba.connect && disk.read;
  const bool write = read && samba.write && disk.write;
  out.print(write ? "read and write" : read ? "read only" : "no access");
  return ok();
}

}  // namespace brindle::fileserver
