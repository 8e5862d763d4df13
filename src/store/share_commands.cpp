#include "store/share_commands.h"

#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "common/files.h"
#include "common/quote.h"
#include "common/utf8.h"
#include "host/local_networks.h"
#include "host/nfs_server.h"
#include "host/principal.h"
#include "store/nfs_client.h"
#include "store/patterns.h"
#include "store/samba_syntax.h"
#include "store/share_checks.h"

namespace brindle::fileserver {

namespace {

constexpr std::string_view kAddUsage =
    "share already exists or invalid arguments; use share-add <name> <path> [smb|nfs|both]";
constexpr std::string_view kShareUsage = "usage: brindle fileserver share <name> [show | set <key> <value>]";

Status writeShare(const share& sh) { return writeFields(sharePath(sh.name), shareKeys, sh.values); }

// Creates the missing parents of a new share folder so that the share's
// users can pass through them: 0755 whatever the umask, or, below a folder
// with default entries (another share), exactly what those entries give a
// new folder there.
Status makeParents(const std::string& dir) {
  struct stat st;
  if (::stat(dir.c_str(), &st) == 0) {
    return S_ISDIR(st.st_mode) ? ok() : fail(systemError("mkdir " + dir, ENOTDIR));
  }
  if (errno != ENOENT) return fail(systemError("stat " + dir, errno));
  const std::string parent = dirName(dir);
  if (auto s = makeParents(parent); !s) return s;
  const bool inherits = ::getxattr(parent.c_str(), "system.posix_acl_default", nullptr, 0) > 0;
  if (::mkdir(dir.c_str(), inherits ? 0777 : 0755) != 0) {
    if (errno == EEXIST) return makeParents(dir);
    return fail(systemError("mkdir " + dir, errno));
  }
  if (!inherits && ::chmod(dir.c_str(), 0755) != 0) return fail(systemError("chmod " + dir, errno));
  return ok();
}

// Creates a missing share folder: group-shared, closed to others, new
// entries inheriting the folder's group. An existing folder is left as it is.
Status prepareFolder(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) == 0) {
    if (!S_ISDIR(st.st_mode)) return fail("share path is not a directory");
    return ok();
  }
  if (errno != ENOENT) return fail(systemError("stat " + path, errno));
  if (auto s = makeParents(dirName(path)); !s) return s;
  if (::mkdir(path.c_str(), 0770) != 0 && errno != EEXIST) return fail(systemError("mkdir " + path, errno));
  if (::chmod(path.c_str(), 02770) != 0) return fail(systemError("chmod " + path, errno));
  return ok();
}

Status addShare(fsSettings& s, const std::vector<std::string>& args, const ApplyStep& apply) {
  if (s.findShare(args[0]) != nullptr || args.size() < 2 || args.size() > 3) return fail(std::string(kAddUsage));
  if (auto st = checkShareNameFree(s, args[0]); !st) return st;
  const std::string path = cleanPath(args[1]);
  if (auto st = checkSharePath(path); !st) return st;
  // Without the optional NFS server a share is served over Samba alone
  // unless NFS is asked for.
  const std::string protocol = args.size() == 3 ? args[2] : hasNfsServer() ? "both" : "smb";
  if (protocol != "smb" && protocol != "nfs" && protocol != "both") return fail("protocol must be smb, nfs or both");
  if (protocol != "smb") {
    if (auto st = needNfsServer("a share over NFS"); !st) return st;
  }

  share sh{args[0], {{"PATH", path}}};
  for (const ShareSetting& row : kShareSettings) {
    if (!row.defaultValue.empty()) sh.values.emplace(row.key, row.defaultValue);
  }
  if (protocol != "nfs") sh.values["SMB"] = "yes";
  if (protocol != "smb") {
    sh.values["NFS"] = "yes";
    auto networks = getLocalNetworks();
    if (!networks) return fail(networks.error());
    std::vector<std::string> clients;
    for (const std::string& n : *networks) clients.push_back(n + ":ro");
    sh.values["NFS_CLIENTS"] = joinWords(clients, " ");
  }

  if (auto st = prepareFolder(path); !st) return st;
  if (auto st = writeShare(sh); !st) return st;
  // In the order a fresh load gives (share file names, byte order), so that
  // this apply writes what every later one writes.
  const std::string file = sh.name + std::string(kShareFileSuffix);
  auto at = std::find_if(s.shares.begin(), s.shares.end(), [&](const share& other) { return file < other.name + std::string(kShareFileSuffix); });
  s.shares.insert(at, std::move(sh));
  return apply(s);
}

Status removeShare(fsSettings& s, const std::string& name, const ApplyStep& apply) {
  const std::string file = sharePath(name);
  if (::unlink(file.c_str()) != 0) return fail(systemError("remove " + file, errno));
  std::erase_if(s.shares, [&](const share& sh) { return sh.name == name; });
  return apply(s);
}

}  // namespace

// A word of digits is refused before the lookup: getent would answer for the
// uid or gid, and setfacl would grant that id while Samba looks for a name.
Result<std::string> checkPrincipals(const std::string& value) {
  const std::vector<std::string> words = splitFields(value);
  for (const std::string& word : words) {
    const Principal p = principal(word);
    if (isNumericId(p.name)) return fail("principal " + quote(word) + " is a numeric id, not a name");
    if (!principalName(p.name) || !hasAccount(p)) {
      return fail("unknown principal " + quote(word));
    }
  }
  return joinWords(words, " ");
}

namespace {

// The stored form of a share value, or an error; `typed` is the key as given.
Result<std::string> checkShareValue(const std::string& key, const std::string& typed, const std::string& value) {
  const ShareSetting* row = findShareSetting(key);
  if (row == nullptr) return fail("unknown share setting " + quote(typed));
  switch (row->kind) {
    case ShareKind::Path:
      break;
    case ShareKind::Text:
      // Samba joins a line that ends in a backslash (after white space) to
      // the next one, so such a text could not be served as typed.
      if (isSambaContinued(value)) return fail(typed + " must not end in a backslash");
      return value;
    case ShareKind::Choice:
      if (isAllowedValue(row->allowed, value)) return value;
      return fail("invalid value for " + typed);
    case ShareKind::Principals:
      return checkPrincipals(value);
    case ShareKind::NfsClients:
      for (const std::string& word : splitFields(value)) {
        if (auto c = nfsClient(word); !c) return fail(c.error());
      }
      return value;
    case ShareKind::Checked:
      if (auto st = row->check(value); !st) return fail(st.error());
      return value;
  }
  return fail("unknown share setting " + quote(typed));
}

// A share that comes to be served passes the checks of a new share before
// anything is written: its stored path and, for Samba, its name.
Status checkServed(const fsSettings& s, const share& sh, const std::string& key, const std::string& value) {
  if ((key != "SMB" && key != "NFS") || value != "yes") return ok();
  if (auto st = checkSharePath(sh.value("PATH")); !st) return st;
  if (key == "SMB") return checkShareNameFree(s, sh.name, &sh);
  return ok();
}

Status setShareValue(fsSettings& s, share& sh, const std::string& typed, const std::string& value,
                     const ApplyStep& apply, const ShareVet& vet) {
  const std::string key = normaliseKey(typed);
  auto stored = checkShareValue(key, typed, value);
  if (!stored) return fail(stored.error());
  if ((key == "NFS" && *stored == "yes") || key == "NFS_CLIENTS" || key == "NFS_SQUASH") {
    if (auto st = needNfsServer("share setting " + typed); !st) return st;
  }
  if (auto st = checkServed(s, sh, key, *stored); !st) return st;
  if (vet && (key == "READ" || key == "WRITE")) {
    // Only the list being set is vetted: a principal of the other list does
    // not hold up an unrelated change.
    share changed = sh;
    changed.values.insert_or_assign(key, *stored);
    changed.values.erase(key == "READ" ? "WRITE" : "READ");
    if (auto st = vet(s, changed); !st) return st;
  }
  sh.values.insert_or_assign(key, std::move(*stored));
  if (auto st = writeShare(sh); !st) return st;
  return apply(s);
}

}  // namespace

Status changeShare(fsSettings& s, std::string_view action, const std::vector<std::string>& args,
                   const ApplyStep& apply, const ShareVet& vet) {
  if (args.empty() || !shareName(args[0])) return fail("invalid share name");
  if (action == "share-add") return addShare(s, args, apply);

  share* sh = s.findShare(args[0]);
  if (sh == nullptr) return fail("unknown share " + quote(args[0]));
  if (action == "share-remove") return removeShare(s, args[0], apply);

  if (args.size() == 4 && args[1] == "set") return setShareValue(s, *sh, args[2], args[3], apply, vet);
  return fail(std::string(kShareUsage));
}

bool isShowShare(const std::vector<std::string>& args) {
  return args.size() == 1 || (args.size() == 2 && args[1] == "show");
}

Result<std::string> shareText(const fsSettings& s, const std::string& name) {
  if (!shareName(name)) return fail("invalid share name");
  const share* sh = s.findShare(name);
  if (sh == nullptr) return fail("unknown share " + quote(name));
  std::string out;
  for (std::string_view key : shareKeys) {
    out += padRight(std::string(key) + ":", 12) + " " + sh->value(key) + "\n";
  }
  return out;
}

std::string sharesText(const fsSettings& s) {
  std::string out = padRight("SHARE", 14) + " " + padRight("PATH", 28) + " " + padRight("PROTOCOL", 9) + " ACCESS\n";
  for (const share& sh : s.shares) {
    std::string protocols;
    if (sh.isSambaShare()) protocols = "smb";
    if (sh.isNfsShare()) protocols += protocols.empty() ? "nfs" : "+nfs";
    out += padRight(sh.name, 14) + " " + padRight(sh.value("PATH"), 28) + " " + padRight(protocols, 9) +
           " rw: " + fallback(sh.value("WRITE"), "-") + "  ro: " + fallback(sh.value("READ"), "-") +
           "  guest: " + fallback(sh.value("GUEST"), findShareSetting("GUEST")->defaultValue);
    for (const ShareSetting& row : kShareSettings) {
      const std::string& value = sh.value(row.key);
      if (row.listed && !value.empty() && value != "no") out.append("  ").append(row.id).append(": ").append(value);
    }
    out += "\n";
  }
  return out;
}

}  // namespace brindle::fileserver
