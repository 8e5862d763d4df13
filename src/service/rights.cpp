/*
 * Explains, reason by reason, what a user or a guest may do on one share. sambaRight follows
 * Samba's login, guest mapping, invalid and valid users, and then read only, read list and write
 * list. diskRight then needs execute on each folder above in RightsFacts, and read or write on the
 * share folder. decideRights combines the two into none, read or write, keeping every reason and
 * naming the deciding one; a fact that needs root makes the verdict unknown and ends it.
 * decideDiskRights runs the disk part alone.
 */
#include "service/rights.h"

#include <algorithm>

#include "common/utf8.h"
#include "host/principal.h"
#include "store/patterns.h"
#include "store/samba_syntax.h"

namespace brindle::fileserver {

namespace {

using acl_perm::kExecute;
using acl_perm::kRead;
using acl_perm::kWrite;

// Writes straight into the verdict it wraps. Every reason is appended, and limit also makes its
// text the deciding one, so the last limit wins unless deciding sets another.
class Reasons {
 public:
  explicit Reasons(RightsVerdict& v) : v_(v) {}
  void add(const std::string& text) { v_.reasons.push_back(text); }
  // A reason that limits the right.
  void limit(const std::string& text) {
    add(text);
    v_.deciding = text;
  }
  void deciding(const std::string& text) { v_.deciding = text; }

 private:
  RightsVerdict& v_;
};

std::string membership(const RightsIdentity& who, gid_t gid) {
  // Any gid other than the identity's own gid is called supplementary.
  return gid == who.gid ? "primary group" : "supplementary group";
}

std::string param(const RightsFacts& f, const std::string& key) {
  auto it = f.params.find(key);
  // A missing parameter reads as empty, which isYes treats as no.
  return it == f.params.end() ? "" : it->second;
}

bool isYes(const RightsFacts& f, const std::string& key) { return asciiLower(param(f, key)) == "yes"; }

// The word of a Samba user list that names the identity, directly or through
// a group, with the reason in words.
std::optional<std::string> listMatch(const std::string& list, const RightsIdentity& who, const RightsFacts& f) {
  for (const std::string& word : splitList(list)) {
    // A group word matches by gid against the identity's groups; without a groupId lookup, no
    // group word matches.
    if (const Principal p = sambaListPrincipal(word); p.group) {
      const auto gid = f.groupId ? f.groupId(p.name) : std::nullopt;
      if (gid && std::find(who.gids.begin(), who.gids.end(), *gid) != who.gids.end()) {
        return word + " (" + who.name + " is in group " + p.name + ", " + membership(who, *gid) + ")";
      }
    } else if (!who.anyMember && isSameSambaName(word, who.name)) {
      return word;
    }
  }
  return std::nullopt;
}

struct SambaRight {
  // connect and write start false, so each early return means no access; identity is set only once
  // connecting is allowed.
  bool connect = false;
  bool write = false;
  std::optional<RightsIdentity> identity;  // who the disk sees
};

SambaRight sambaRight(const RightsIdentity& user, const RightsFacts& f, Reasons& out, bool& known) {
  SambaRight right;
  if (!f.served) {
    out.limit("samba: the share is not served over Samba");
    return right;
  }
  if (!f.seen) {
    out.limit("samba: Samba does not see the share (testparm)");
    return right;
  }
  const bool guestOk = isYes(f, "guest ok");
  RightsIdentity who = user;
  // When it is not known whether the user has a Samba account, the whole verdict is unknown and
  // decideRights stops there.
  if (!f.smbAccount) {
    known = false;
    out.limit("samba: unknown: needs root (whether " + user.name + " has a Samba account)");
    return right;
  }
  if (f.anonymous || !*f.smbAccount) {
    const std::string& mapping = f.mapToGuest;
    // A named user without an account gets in only with map to guest = bad user, compared without
    // regard to case; anonymous callers skip this test.
    if (!f.anonymous && asciiLower(mapping) != "bad user") {
      out.limit("samba: " + user.name + " has no Samba account, so cannot log in (map to guest = " + mapping + ")");
      return right;
    }
    if (!guestOk) {
      out.limit(f.anonymous ? "samba: the share takes no guests (guest ok = no)"
                            : "samba: " + user.name + " has no Samba account, and the share takes no guests (guest ok = no)");
      return right;
    }
    const auto guest = f.userNamed ? f.userNamed(f.guestAccount) : std::nullopt;
    if (!guest) {
      out.limit("samba: " + (f.anonymous ? std::string("guests come in as") : user.name + " has no Samba account;") +
                " the guest account " + f.guestAccount + " does not exist");
      return right;
    }
    // From here the guest account stands in for the user, both in the lists and on disk.
    who = *guest;
    out.add(f.anonymous ? "samba: guests log in as the guest account " + f.guestAccount + " (guest ok = yes)"
                        : "samba: " + user.name + " has no Samba account: map to guest = " + mapping +
                              " lets them in as the guest account " + f.guestAccount + " (guest ok = yes)");
  } else if (guestOk) {
    out.add("samba: guest ok = yes, and " + user.name + " logs in with the Samba account");
  }

  // invalid users is checked first, so a match refuses even an account that valid users also
  // names.
  if (auto m = listMatch(param(f, "invalid users"), who, f)) {
    out.limit("samba: invalid users names " + *m);
    return right;
  }
  const std::string valid = param(f, "valid users");
  // A valid users value with no words counts as no list at all.
  if (splitFields(valid).empty()) {
    out.add("samba: no valid users list: every account may connect");
  } else if (auto m = listMatch(valid, who, f)) {
    out.add("samba: valid users names " + *m);
  } else {
    out.limit("samba: valid users (" + valid + ") names neither " + who.name + " nor a group of theirs");
    return right;
  }
  right.connect = true;
  right.identity = who;

  // Samba's order: read only, then read list, then write list.
  right.write = !isYes(f, "read only");
  std::string why = right.write ? "read only = no" : "read only = yes";
  if (auto m = listMatch(param(f, "read list"), who, f)) {
    right.write = false;
    why = "read list names " + *m;
  }
  if (auto m = listMatch(param(f, "write list"), who, f)) {
    right.write = true;
    why = "write list names " + *m;
  } else if (!right.write && !splitFields(param(f, "write list")).empty()) {
    why = "write list does not name " + who.name + " or a group of theirs, and " + why;
  }
  const std::string line = "samba: " + why + (right.write ? ": may write" : ": read only");
  if (right.write) {
    out.add(line);
  } else {
    // A read-only answer is a limit, so it becomes the deciding reason.
    out.limit(line);
  }
  return right;
}

std::string entryName(const AclEntry& e, const RightsIdentity& who, const RightsFacts& f) {
  // Without name lookups, ids are printed as numbers.
  auto user = [&](uid_t id) { return f.userName ? f.userName(id) : std::to_string(id); };
  auto group = [&](gid_t id) { return f.groupName ? f.groupName(id) : std::to_string(id); };
  switch (e.tag) {
    case AclEntry::Tag::UserObj: return "owner entry user::" + permText(e.perms);
    case AclEntry::Tag::User: return "named entry user:" + user(e.id) + ":" + permText(e.perms);
    case AclEntry::Tag::GroupObj:
    case AclEntry::Tag::Group: {
      const std::string name = group(e.id);
      const std::string entry = e.tag == AclEntry::Tag::GroupObj ? "owning group entry group::" + permText(e.perms)
                                                                 : "group entry group:" + name + ":" + permText(e.perms);
      // The membership text compares the entry's id with the identity's primary gid.
      return entry + " (through group " + name + ", " + membership(who, e.id) + ")";
    }
    // Any other tag is worded as the other:: entry.
    default: return "other::" + permText(e.perms) + " (no user or group entry matches)";
  }
}

std::string decisionText(const AclDecision& d, const RightsIdentity& who, const RightsFacts& f) {
  std::string text = entryName(d.entry, who, f);
  // The mask note appears only when a mask is present and the granted permissions differ from the
  // entry's own.
  if (d.mask && d.perms != d.entry.perms) text += ", cut to " + permText(d.perms) + " by mask::" + permText(*d.mask);
  return text;
}

struct DiskRight {
  bool read = false;
  bool write = false;
};

AclDecision decide(const FolderFacts& folder, const RightsIdentity& who, unsigned wanted) {
  return decideAccess(folder.acl, folder.owner, folder.group, who.uid, who.gids, wanted);
}

DiskRight diskRight(const RightsIdentity& who, const RightsFacts& f, Reasons& out, bool& known) {
  if (!f.folderError.empty()) {
    out.limit("disk: " + f.folderError);
    return {};
  }
  // Root, unless the identity stands for any group member, is granted both without looking at any
  // folder.
  if (!who.anyMember && who.uid == 0) {
    out.add("disk: root passes every permission check");
    return {true, true};
  }
  if (f.folders.empty()) {
    out.limit("disk: no folder to decide on");
    return {};
  }
  // Every folder above must let the identity through.
  for (size_t i = 0; i + 1 < f.folders.size(); ++i) {
    const FolderFacts& dir = f.folders[i];
    if (!dir.error.empty()) {
      // An error that needs root makes the verdict unknown, while other errors only refuse.
      if (dir.needsRoot) known = false;
      out.limit("disk: " + (dir.needsRoot ? "unknown: needs root (" + dir.error + ")" : dir.error));
      return {};
    }
    const AclDecision d = decide(dir, who, kExecute);
    if (!d.granted) {
      out.limit("disk: " + dir.path + ": " + decisionText(d, who, f) + ": " + who.name + " cannot pass through");
      return {};
    }
  }
  const FolderFacts& folder = f.folders.back();
  if (!folder.error.empty()) {
    if (folder.needsRoot) known = false;
    out.limit("disk: " + (folder.needsRoot ? "unknown: needs root (" + folder.error + ")" : folder.error));
    return {};
  }
  // Reading the folder needs read and execute, and writing needs write and execute.
  const AclDecision read = decide(folder, who, kRead | kExecute);
  const AclDecision write = decide(folder, who, kWrite | kExecute);
  DiskRight right{read.granted, write.granted};
  // When one ACL entry decides both, one line says so; otherwise reading and writing get a line
  // each.
  const bool sameEntry = read.entry.tag == write.entry.tag && read.entry.id == write.entry.id;
  if (sameEntry) {
    const std::string verdict = right.read && right.write ? "read and write"
                                : right.read              ? "read, not write"
                                : right.write             ? "write, not read"
                                                          : "neither read nor write";
    const std::string line = "disk: " + folder.path + ": " + decisionText(read, who, f) + ": " + verdict;
    if (right.read && right.write) {
      out.add(line);
    } else {
      out.limit(line);
    }
  } else {
    const std::string r = "disk: " + folder.path + ": for reading " + decisionText(read, who, f) +
                          (right.read ? ": may read" : ": may not read");
    const std::string w = "disk: " + folder.path + ": for writing " + decisionText(write, who, f) +
                          (right.write ? ": may write" : ": may not write");
    out.add(r);
    out.add(w);
    if (!right.read) {
      // A failed read decides before a failed write, and when both pass nothing here decides.
      out.deciding(r);
    } else if (!right.write) {
      out.deciding(w);
    }
  }
  return right;
}

// Write needs read as well: combine(false, true) gives none.
Right combine(bool read, bool write) { return write && read ? Right::write : read ? Right::read : Right::none; }

}  // namespace

std::string rightText(Right r) {
  return r == Right::write ? "read and write" : r == Right::read ? "read only" : "no access";
}

// A verdict with an unknown fact reads as "unknown: needs root" whatever its right holds.
std::string rightText(const RightsVerdict& v) { return v.known ? rightText(v.right) : "unknown: needs root"; }

RightsVerdict decideRights(const RightsIdentity& who, const RightsFacts& facts) {
  RightsVerdict v;
  Reasons out(v);
  const SambaRight samba = sambaRight(who, facts, out, v.known);
  // The Samba limit is kept aside, because diskRight may set a later deciding reason.
  const std::string sambaLimit = v.deciding;
  // An unknown Samba answer ends the verdict before the disk is examined.
  if (!v.known) return v;
  // The disk is judged for the identity Samba maps to: the guest account when the user was mapped,
  // the user otherwise.
  const DiskRight disk = diskRight(samba.identity.value_or(who), facts, out, v.known);
  if (!v.known) return v;
  // Writing needs Samba's write right and the disk's write right together: Samba may write but the
  // disk allows read only, so the result is read.
  v.right = samba.connect ? combine(disk.read, samba.write && disk.write) : Right::none;
  // A Samba refusal decides before anything on disk.
  if (!samba.connect || (v.right == Right::read && !samba.write)) v.deciding = sambaLimit;
  return v;
}

RightsVerdict decideDiskRights(const RightsIdentity& who, const RightsFacts& facts) {
  RightsVerdict v;
  Reasons out(v);
  const DiskRight disk = diskRight(who, facts, out, v.known);
  // The disk answer alone gives the right here; known can still turn false when a folder needs
  // root.
  v.right = combine(disk.read, disk.write);
  return v;
}

}  // namespace brindle::fileserver
