/*
 * Builds the RightsFacts for one share from three sources: the parsed testparm view for the
 * share's Samba values, stat and readAcl on every folder from "/" down to the share folder, and
 * lookups that forward to an AccountLookup. userIdentity, memberIdentity and hasSmbAccount supply
 * the other inputs decideRights takes: the identity to judge and whether it has a Samba account.
 */
#include "service/rights_facts.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>

#include "common/files.h"
#include "common/utf8.h"
#include "store/share_folder.h"

namespace brindle::fileserver {

namespace {

// A failure is stored in the facts instead of being returned, so one unreadable folder still
// leaves the rest of the chain; needsRoot is set only for a permission error, which is EACCES from
// stat or a readAcl message containing "denied".
FolderFacts folderFacts(const std::string& path) {
  FolderFacts f;
  f.path = path;
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) {
    f.needsRoot = errno == EACCES;
    f.error = systemError("stat " + path, errno).message();
    return f;
  }
  f.owner = st.st_uid;
  f.group = st.st_gid;
  auto acl = readAcl(path);
  if (!acl) {
    f.needsRoot = acl.error().message().find("denied") != std::string::npos;
    f.error = acl.error().message();
    return f;
  }
  f.acl = std::move(*acl);
  return f;
}

}  // namespace

RightsFacts gatherRightsFacts(const share& sh, const SambaView& view, AccountLookup& accounts) {
  RightsFacts f;
  f.served = sh.isSambaShare();
  f.seen = view.hasSection(sh.name);
  for (const char* key : {"guest ok", "read only", "valid users", "invalid users", "read list", "write list"}) {
    if (auto v = view.value(sh.name, key)) f.params[key] = *v;
  }
  f.mapToGuest = view.value("global", "map to guest").value_or("");
  f.guestAccount = view.value("global", "guest account").value_or("nobody");
  // When the share folder cannot be resolved, the chain stays empty and only folderError is set.
  if (auto folder = shareFolder(sh.value("PATH")); !folder) {
    f.folderError = folder.error().message();
  } else {
    std::vector<std::string> chain{*folder};
    // Each step takes dirName of the last folder and stops once that is "/", and the reverse puts
    // the top first, e.g. /, /srv, /srv/docs.
    for (std::string dir = *folder; dir != "/";) {
      dir = dirName(dir);
      chain.push_back(dir);
    }
    std::reverse(chain.begin(), chain.end());
    for (const std::string& dir : chain) f.folders.push_back(folderFacts(dir));
  }
  // The lookups capture `accounts` by reference, so it must outlive every call to the returned
  // facts' lookups.
  f.groupId = [&accounts](const std::string& name) -> std::optional<gid_t> {
    auto g = accounts.group(name);
    return g ? std::optional<gid_t>(g->gid) : std::nullopt;
  };
  f.userNamed = [&accounts](const std::string& name) -> std::optional<RightsIdentity> {
    auto u = accounts.user(name);
    return u ? std::optional<RightsIdentity>(userIdentity(*u, accounts)) : std::nullopt;
  };
  f.userName = [&accounts](uid_t id) { return accounts.userName(id); };
  f.groupName = [&accounts](gid_t id) { return accounts.groupName(id); };
  return f;
}

RightsIdentity userIdentity(const UserAccount& user, AccountLookup& accounts) {
  return RightsIdentity{user.name, user.uid, user.gid, accounts.groupIds(user), false};
}

RightsIdentity memberIdentity(const GroupAccount& group) {
  return RightsIdentity{"a member of group " + group.name, static_cast<uid_t>(-1), group.gid, {group.gid}, true};
}

std::optional<bool> hasSmbAccount(const std::optional<std::vector<std::string>>& smbAccounts, const std::string& name) {
  if (!smbAccounts) return std::nullopt;
  // Samba's account names ignore letter case.
  return std::any_of(smbAccounts->begin(), smbAccounts->end(),
                     [&](const std::string& a) { return asciiLower(a) == asciiLower(name); });
}

}  // namespace brindle::fileserver
