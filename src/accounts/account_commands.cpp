#include "accounts/account_commands.h"

#include <algorithm>

#include "accounts/listings.h"
#include "accounts/password.h"
#include "accounts/samba_accounts.h"
#include "accounts/sharing_account.h"
#include "common/process.h"
#include "common/quote.h"
#include "common/utf8.h"
#include "host/principal.h"
#include "store/patterns.h"

namespace brindle::fileserver {

namespace {

// getent answers a word of digits with the uid or gid of that number, while
// the account tools and Samba take it as a name: such a word is refused.
Status notNumeric(const std::string& name) {
  if (isNumericId(name)) return fail("account name " + quote(name) + " is a numeric id, not a name");
  return ok();
}

// Takes the principal out of every share and brings the generated
// configuration and the folder entries in line with the share files. This
// also runs when a share file could not be written, so that the shares
// already rewritten grant nothing more on disk or in Samba than their files
// say.
Status withdraw(fsSettings& s, const std::string& principal, const ApplyStep& apply) {
  const Status removed = removePrincipal(s, principal);
  const Status applied = apply(s);
  if (removed) return applied;
  ErrorList errors;
  errors.add(removed);
  errors.add(applied);
  return errors.result();
}

// Takes the user out of every sharing group it is a supplementary member of,
// so that no "@group" entry still lets it in.
Status leaveSharingGroups(const std::string& user) {
  for (const Row& row : sharingGroups()) {
    const std::vector<std::string> names = splitList(row[3]);
    if (std::find(names.begin(), names.end(), user) == names.end()) continue;
    if (auto st = fsCommand("gpasswd", {"-d", user, row[0]}); !st) return st;
  }
  return ok();
}

Status groupAction(fsSettings& s, std::string_view action, const std::vector<std::string>& args,
                   const ApplyStep& apply) {
  const std::string& name = args[0];
  if (action == "group-add") {
    if (!groupName(name)) return fail("invalid sharing group name");
    return fsCommand("groupadd", {newSharingGroup(name)});
  }

  const Principal group{true, sharingGroup(name)};
  if (action == "group-remove" && group.name == kCommonGroup) {
    // Every sharing user is in it; user-add makes it again, but without
    // the users that were in it.
    return fail("refusing to remove group " + quote(group.name) +
                ": it is the common group of every sharing user (user-add puts each one in it); "
                "remove users with user-remove, groups of your own with group-remove <name>");
  }
  if (!hasAccount(group)) return fail("unknown sharing group " + quote(group.name));

  if (action == "group-remove") {
    // The shares stop naming the group, on disk and in Samba, before the
    // group goes: if groupdel refuses, nothing grants the group any more and
    // the command can simply be run again.
    if (auto st = withdraw(s, group.word(), apply); !st) return st;
    return fsCommand("groupdel", {group.name});
  }

  if (action != "group-member") return fail("unknown action " + quote(action) + "; see brindle fileserver help");
  if (args.size() == 3) {
    if (auto st = notNumeric(args[2]); !st) return st;
  }
  const bool valid = args.size() == 3 && (args[1] == "add" || args[1] == "remove") && principalName(args[2]) &&
                     hasAccount(Principal{false, args[2]});
  if (!valid) return fail("usage: brindle fileserver group-member <group> add|remove <user>");
  return fsCommand("gpasswd", {args[1] == "add" ? "-a" : "-d", args[2], group.name});
}

Status addUser(const std::string& name) {
  auto secret = password();
  if (!secret) return fail(secret.error());
  if (!hasAccount(Principal{true, std::string(kCommonGroup)})) {
    if (auto st = fsCommand("groupadd", {"-r", std::string(kCommonGroup)}); !st) return st;
  }
  if (auto st = fsCommand("useradd", {"-M", "-d", "/nonexistent", "-s", "/usr/sbin/nologin", "-c",
                                      std::string(kSharingComment), "-U", "-G", std::string(kCommonGroup), name});
      !st) {
    return st;
  }
  Status stored = smbPassword(name, *secret, true);
  if (stored) return ok();
  // Leave no half-made user behind; the common group stays.
  (void)fsCommand("smbpasswd", {"-x", name});
  (void)fsCommand("userdel", {name});
  return stored;
}

Status userAction(fsSettings& s, std::string_view action, const std::string& name, const ApplyStep& apply) {
  const std::vector<Row> rows = getentRows("passwd", {name});
  if (action == "user-add") {
    if (!localName(name) || !rows.empty()) return fail("invalid or existing user " + quote(name));
    if (auto st = checkSambaName(name, smbAccounts(), systemUserNames()); !st) return st;
    return addUser(name);
  }
  if (rows.empty()) return fail("unknown user " + quote(name));

  const std::vector<std::string> samba = smbAccounts();
  const bool hasSamba = std::binary_search(samba.begin(), samba.end(), name);

  if (action == "user-remove") {
    // Every right goes before the system user: the Samba account, the
    // sharing groups, then the shares with their generated configuration and
    // folder entries. If userdel then refuses (a process of the user still
    // runs), nothing grants the user anything and the command can be run
    // again.
    if (hasSamba) {
      if (auto st = fsCommand("smbpasswd", {"-x", name}); !st) return st;
    }
    if (auto st = leaveSharingGroups(name); !st) return st;
    if (auto st = withdraw(s, name, apply); !st) return st;
    if (isSharingUser(rows.front())) return fsCommand("userdel", {name});
    return ok();
  }

  if (action != "user-enable" && action != "user-passwd") {
    return fail("unknown action " + quote(action) + "; see brindle fileserver help");
  }
  if (action == "user-passwd" && !hasSamba) return fail("user " + name + " has no Samba password yet");
  if (action == "user-enable") {
    if (auto st = checkSambaName(name, samba, systemUserNames()); !st) return st;
  }
  auto secret = password();
  if (!secret) return fail(secret.error());
  return smbPassword(name, *secret, action == "user-enable");
}

}  // namespace

Status changeAccount(fsSettings& s, std::string_view action, const std::vector<std::string>& args,
                     const ApplyStep& apply) {
  if (args.empty() || !principalName(args[0])) return fail("invalid account name");
  if (auto st = notNumeric(args[0]); !st) return st;
  if (action.starts_with("group-")) return groupAction(s, action, args, apply);
  return userAction(s, action, args[0], apply);
}

Status removePrincipal(fsSettings& s, std::string_view principal) {
  for (share& sh : s.shares) {
    // The loaded settings change only once the file is written, so that they
    // always say what the share files say.
    Values values = sh.values;
    bool changed = false;
    for (const ShareSetting& row : kShareSettings) {
      if (row.kind != ShareKind::Principals) continue;
      auto it = values.find(row.key);
      if (it == values.end()) continue;
      std::vector<std::string> words = splitFields(it->second);
      const auto kept = std::remove(words.begin(), words.end(), principal);
      if (kept == words.end()) continue;
      words.erase(kept, words.end());
      it->second = joinWords(words, " ");
      changed = true;
    }
    if (!changed) continue;
    if (auto st = writeFields(sharePath(sh.name), shareKeys, values); !st) return st;
    sh.values = std::move(values);
  }
  return ok();
}

}  // namespace brindle::fileserver
