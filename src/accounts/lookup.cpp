#include "accounts/lookup.h"

#include <algorithm>
#include <charconv>

#include "accounts/listings.h"
#include "common/utf8.h"
#include "common/process.h"

namespace {

std::optional<unsigned> number(std::string_view s) {
  unsigned v = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size() || s.empty()) return std::nullopt;
  return v;
}

}  // namespace

std::optional<UserAccount> AccountLookup::user(const std::string& nameOrId) {
  auto it = users_.find(nameOrId);
  if (it != users_.end()) return it->second;
  std::optional<UserAccount> found;
  const std::vector<Row> rows = accountRows("getent", {"passwd", nameOrId});
  if (!rows.empty() && rows[0].size() >= 4) {
    const auto uid = number(rows[0][2]);
    const auto gid = number(rows[0][3]);
    if (uid && gid) found = UserAccount{rows[0][0], *uid, *gid};
  }
  users_.emplace(nameOrId, found);
  return found;
}

std::optional<GroupAccount> AccountLookup::group(const std::string& nameOrId) {
  auto it = groups_.find(nameOrId);
  if (it != groups_.end()) return it->second;
  std::optional<GroupAccount> found;
  const std::vector<Row> rows = accountRows("getent", {"group", nameOrId});
  if (!rows.empty() && rows[0].size() >= 3) {
    if (const auto gid = number(rows[0][2])) {
      found = GroupAccount{rows[0][0], *gid, {}};
      if (rows[0].size() >= 4) {
        std::string list = rows[0][3];
        std::replace(list.begin(), list.end(), ',', ' ');
        found->members = splitFields(list);
      }
    }
  }
  groups_.emplace(nameOrId, found);
  return found;
}

std::vector<gid_t> AccountLookup::groupIds(const UserAccount& u) {
  auto it = memberships_.find(u.name);
  if (it != memberships_.end()) return it->second;
  // "getent initgroups" asks the name services the way a login does.
  std::vector<gid_t> ids{u.gid};
  RunOptions options;
  options.output = RunOptions::Output::Stdout;
  const std::vector<std::string> words = splitFields(runProgram({"getent", "initgroups", u.name}, options).output);
  for (size_t i = 1; i < words.size(); ++i) {
    const auto gid = number(words[i]);
    if (gid && std::find(ids.begin(), ids.end(), *gid) == ids.end()) ids.push_back(*gid);
  }
  memberships_.emplace(u.name, ids);
  return ids;
}

std::string AccountLookup::userName(uid_t uid) {
  const auto u = user(std::to_string(uid));
  return u ? u->name : std::to_string(uid);
}

std::string AccountLookup::groupName(gid_t gid) {
  const auto g = group(std::to_string(gid));
  return g ? g->name : std::to_string(gid);
}
