#include "generate/acls.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include "common/files.h"
#include "common/quote.h"
#include "common/utf8.h"
#include "generate/acl_entries.h"
#include "generate/acl_records.h"
#include "generate/acl_walk.h"
#include "generate/traverse_entries.h"
#include "host/account_rows.h"
#include "host/paths.h"
#include "store/share_folder.h"

namespace brindle::fileserver {

namespace {

using Ids = std::map<std::string, id_t, std::less<>>;

// One share to be given its entries.
struct Plan {
  const share* sh = nullptr;
  std::vector<AclGrant> grants;
  std::string folder;  // the served folder: the share path, links resolved
  size_t depth = 0;
  TreeAcl acl;
  std::string inputs;  // what the entries are made from, as recorded
  ErrorList problems;  // principals the system does not know
  bool proven = false;  // the folder's identity can tell it from any other
  bool walk = false;
};

// The ids of the names that getent knows in one database ("passwd" or
// "group"), asked in one run.
Ids lookUp(std::string_view database, const std::set<std::string>& names) {
  Ids ids;
  if (names.empty()) return ids;
  for (const Row& row : getentRows(database, std::vector<std::string>(names.begin(), names.end()))) {
    // name:password:id:...
    if (row.size() < 4 || !names.contains(row[0])) continue;
    const std::string& id = row[2];
    if (id.empty() || id.find_first_not_of("0123456789") != id.npos) continue;
    ids.emplace(row[0], static_cast<id_t>(std::strtoul(id.c_str(), nullptr, 10)));
  }
  return ids;
}

// The shares to handle, in list order: refused paths and invalid principals
// end the pass before any folder is touched; missing folders are skipped.
Result<std::vector<Plan>> plans(const fsSettings& s) {
  std::vector<Plan> out;
  for (const share& sh : s.shares) {
    const std::string& path = sh.value("PATH");
    if (auto st = checkSharePath(path); !st) return fail(st.error());
    auto grants = aclGrants(sh);
    if (!grants) return fail(grants.error());
    auto folder = servedFolder(path);
    if (!folder) continue;
    Plan p;
    p.sh = &sh;
    p.grants = std::move(*grants);
    p.folder = folder->path;
    p.depth = static_cast<size_t>(std::count(p.folder.begin(), p.folder.end(), '/'));
    p.acl.guest = hasGuestRead(sh);
    // The folder's identity: a folder deleted and made again, or another file
    // system mounted in its place, needs a pass; so does a folder whose
    // identity cannot be proven, every time.
    const auto identity = folderIdentity(p.folder);
    p.proven = identity.has_value();
    p.inputs = identity.value_or("unproven") + (p.acl.guest ? " guest" : " closed");
    out.push_back(std::move(p));
  }
  return out;
}

// Turns the principals of every plan into ids, with as few getent runs as
// possible; unknown ones are left out of the entries and reported.
void resolve(std::vector<Plan>& all) {
  std::set<std::string> users, groups;
  for (const Plan& p : all) {
    for (const AclGrant& g : p.grants) (g.principal.group ? groups : users).insert(g.principal.name);
  }
  const Ids uids = lookUp("passwd", users), gids = lookUp("group", groups);
  for (Plan& p : all) {
    for (const AclGrant& g : p.grants) {
      const bool group = g.principal.group;
      const Ids& ids = group ? gids : uids;
      auto it = ids.find(g.principal.name);
      if (it == ids.end()) {
        p.problems.add(Error("unknown principal " + quote(g.principal.word()) + " in share " + p.sh->name));
        continue;
      }
      p.acl.named.push_back(NamedEntry{group, it->second, g.write});
      // The name with its id: another account that gets the same id later
      // is another input.
      p.inputs += std::string(group ? " g:" : " u:") + g.principal.name + "=" + std::to_string(it->second) +
                  (g.write ? ":w" : ":r");
    }
  }
}

// A user's groups as a login gets them, primary first; asked of getent.
std::vector<gid_t> groupsOfUser(uid_t uid) {
  const std::vector<Row> pw = getentRows("passwd", {std::to_string(uid)});
  if (pw.empty() || pw[0].size() < 5) return {};
  const std::string& name = pw[0][0];
  std::vector<gid_t> gids{static_cast<gid_t>(std::strtoul(pw[0][3].c_str(), nullptr, 10))};
  // "name gid gid ...": the groups a login of the user gets.
  const std::vector<Row> more = getentRows("initgroups", {name});
  const std::vector<std::string> words = more.empty() ? std::vector<std::string>{} : splitFields(more[0][0]);
  for (size_t i = 1; i < words.size(); ++i) {
    if (words[i].find_first_not_of("0123456789") != std::string::npos) continue;
    const auto gid = static_cast<gid_t>(std::strtoul(words[i].c_str(), nullptr, 10));
    if (std::find(gids.begin(), gids.end(), gid) == gids.end()) gids.push_back(gid);
  }
  return gids;
}

// The traverse entries each share's walk sets, and their digest in the
// share's record, so that a change of an inner share's principals walks the
// shares around it again.
void addTraverse(std::vector<Plan>& all) {
  std::vector<ShareTree> trees;
  for (const Plan& p : all) trees.push_back(ShareTree{p.folder, p.acl.named, p.acl.guest});
  std::map<uid_t, std::vector<gid_t>> groups;
  TraverseFacts facts;
  facts.groupsOf = [&](uid_t uid) {
    auto it = groups.find(uid);
    if (it == groups.end()) it = groups.emplace(uid, groupsOfUser(uid)).first;
    return it->second;
  };
  facts.folder = folderBaseOnDisk;
  std::vector<TraverseMap> entries = traverseEntries(trees, facts);
  for (size_t i = 0; i < all.size(); ++i) {
    if (entries[i].empty()) continue;
    all[i].inputs += " t:" + traverseDigest(entries[i]);
    all[i].acl.traverse = std::move(entries[i]);
  }
}

// Which shares to walk. A share is walked when it has no matching record,
// when a folder that lost its share or moved lies inside it, and when it lies
// inside a folder walked before it.
void choose(std::vector<Plan>& all, const AclRecords& records, AclPass pass) {
  std::vector<std::string> stale;  // folders of records whose share is gone or moved
  for (const auto& [name, record] : records) {
    auto it = std::find_if(all.begin(), all.end(), [&](const Plan& p) { return p.sh->name == name; });
    if (it == all.end() || it->folder != record.folder) stale.push_back(record.folder);
  }
  std::vector<const Plan*> walked;
  for (Plan& p : all) {
    auto it = records.find(p.sh->name);
    p.walk = pass == AclPass::all || !p.proven || it == records.end() || it->second.folder != p.folder ||
             it->second.inputs != p.inputs || !p.problems.isEmpty() ||
             std::any_of(stale.begin(), stale.end(), [&](const std::string& f) { return isSameOrInside(f, p.folder); }) ||
             std::any_of(walked.begin(), walked.end(), [&](const Plan* w) { return isSameOrInside(p.folder, w->folder); });
    if (p.walk) walked.push_back(&p);
  }
}

}  // namespace

Status applyACLs(const fsSettings& s, AclPass pass) { return applyACLsWith(s, pass, paths::kAclRecords); }

Status applyACLsWith(const fsSettings& s, AclPass pass, const std::string& recordFile) {
  auto all = plans(s);
  if (!all) return fail(all.error());
  resolve(*all);
  addTraverse(*all);
  // Outermost folders first, so that a share inside another one ends with its
  // own entries; shares at one depth keep their list order.
  std::stable_sort(all->begin(), all->end(), [](const Plan& a, const Plan& b) { return a.depth < b.depth; });
  const AclRecords old = pass == AclPass::all ? AclRecords{} : readAclRecords(recordFile);
  choose(*all, old, pass);

  // Records of shares about to be walked go first: a pass cut short must not
  // leave a record that matches a half-walked tree.
  AclRecords records;
  for (const Plan& p : *all) {
    if (!p.walk) records[p.sh->name] = AclRecord{p.folder, p.inputs};
  }
  ErrorList errors;
  if (auto st = writeAclRecords(recordFile, records); !st) return st;

  bool walked = false;
  for (Plan& p : *all) {
    if (!p.walk) continue;
    walked = true;
    Status st = setTreeAcl(p.folder, p.acl);
    const bool clean = st && p.problems.isEmpty();
    if (!p.problems.isEmpty()) errors.add(p.problems.result());
    errors.add(st);
    if (clean && p.proven) records[p.sh->name] = AclRecord{p.folder, p.inputs};
  }
  if (walked) errors.add(writeAclRecords(recordFile, records));
  return errors.result();
}

}  // namespace brindle::fileserver
