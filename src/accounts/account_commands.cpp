#include "accounts/account_commands.h"

#include <algorithm>

#include "accounts/listings.h"
#include "accounts/password.h"
#include "common/process.h"
#include "common/quote.h"
#include "common/utf8.h"
#include "service/apply.h"
#include "store/patterns.h"

namespace {

constexpr std::string_view kSharingComment = "Brindle file sharing user";
constexpr std::string_view kCommonGroup = "fileshare";
constexpr std::string_view kGroupPrefix = "share-";

bool exists(std::string_view database, const std::string& name) {
  return !accountRows("getent", {std::string(database), name}).empty();
}

// The group that a name typed on the command line stands for.
std::string resolveGroup(const std::string& name) {
  if (name == kCommonGroup || name.starts_with(kGroupPrefix)) return name;
  return std::string(kGroupPrefix) + name;
}

Status groupAction(fsSettings& s, std::string_view action, const std::vector<std::string>& args) {
  const std::string& name = args[0];
  if (action == "group-add") {
    if (!groupName(name)) return fail("invalid sharing group name");
    std::string_view bare = name;
    if (bare.starts_with(kGroupPrefix)) bare.remove_prefix(kGroupPrefix.size());
    return fsCommand("groupadd", {std::string(kGroupPrefix) + std::string(bare)});
  }

  const std::string group = resolveGroup(name);
  if (!exists("group", group)) return fail("unknown sharing group " + quote(group));

  if (action == "group-remove") {
    if (auto st = removePrincipal(s, "@" + group); !st) return st;
    if (auto st = fsCommand("groupdel", {group}); !st) return st;
    return apply(s);
  }

  if (action != "group-member") return fail("unknown action " + quote(action) + "; see brindle fileserver help");
  const bool valid = args.size() == 3 && (args[1] == "add" || args[1] == "remove") && principalName(args[2]) &&
                     exists("passwd", args[2]);
  if (!valid) return fail("usage: brindle fileserver group-member <group> add|remove <user>");
  return fsCommand("gpasswd", {args[1] == "add" ? "-a" : "-d", args[2], group});
}

Status addUser(const std::string& name) {
  auto secret = password();
  if (!secret) return fail(secret.error());
  if (!exists("group", std::string(kCommonGroup))) {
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

Status userAction(fsSettings& s, std::string_view action, const std::string& name) {
  const std::vector<Row> rows = accountRows("getent", {"passwd", name});
  if (action == "user-add") {
    if (!localName(name) || !rows.empty()) return fail("invalid or existing user " + quote(name));
    return addUser(name);
  }
  if (rows.empty()) return fail("unknown user " + quote(name));

  const std::vector<std::string> samba = smbAccounts();
  const bool hasSamba = std::binary_search(samba.begin(), samba.end(), name);

  if (action == "user-remove") {
    if (hasSamba) {
      if (auto st = fsCommand("smbpasswd", {"-x", name}); !st) return st;
    }
    if (auto st = removePrincipal(s, name); !st) return st;
    const Row& row = rows.front();
    if (row.size() >= 5 && row[4] == kSharingComment) {
      if (auto st = fsCommand("userdel", {name}); !st) return st;
    }
    return apply(s);
  }

  if (action != "user-enable" && action != "user-passwd") {
    return fail("unknown action " + quote(action) + "; see brindle fileserver help");
  }
  if (action == "user-passwd" && !hasSamba) return fail("user " + name + " has no Samba password yet");
  auto secret = password();
  if (!secret) return fail(secret.error());
  return smbPassword(name, *secret, action == "user-enable");
}

}  // namespace

Status changeAccount(fsSettings& s, std::string_view action, const std::vector<std::string>& args) {
  if (args.empty() || !principalName(args[0])) return fail("invalid account name");
  if (action.starts_with("group-")) return groupAction(s, action, args);
  return userAction(s, action, args[0]);
}

Status removePrincipal(fsSettings& s, std::string_view principal) {
  for (share& sh : s.shares) {
    bool changed = false;
    for (const char* key : {"READ", "WRITE"}) {
      auto it = sh.values.find(key);
      if (it == sh.values.end()) continue;
      std::vector<std::string> words = splitFields(it->second);
      const auto kept = std::remove(words.begin(), words.end(), principal);
      if (kept == words.end()) continue;
      words.erase(kept, words.end());
      it->second = joinWords(words, " ");
      changed = true;
    }
    if (!changed) continue;
    if (auto st = writeFields(sharePath(sh.name), shareKeys, sh.values); !st) return st;
  }
  return ok();
}
