/*
 * Answers user, group and membership questions by running getent. Each AccountLookup object keeps
 * every answer in a map keyed by the exact text asked, including "not found", so a repeated
 * question never runs getent again. userName and groupName ask user and group with the number as
 * text, so they share those caches. "1001" and "ann" are separate keys, even when they name the
 * same user.
 */
#include "accounts/lookup.h"

#include <algorithm>
#include <charconv>

#include "accounts/listings.h"
#include "common/utf8.h"

namespace brindle::fileserver {

namespace {

// Accepts only a whole unsigned decimal: "", "12x", "-1" and values past the unsigned range all
// give nothing.
std::optional<unsigned> number(std::string_view s) {
  unsigned v = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size() || s.empty()) return std::nullopt;
  return v;
}

// The answer kept for `key`, asked with `find` the first time.
template <class Value, class Find>
Value cached(std::map<std::string, Value>& cache, const std::string& key, Find find) {
  auto it = cache.find(key);
  // Emplaces only on a miss, so `find` runs at most once per key, and an empty answer is kept like
  // any other.
  if (it == cache.end()) it = cache.emplace(key, find()).first;
  return it->second;
}

// The first row getent gives for the name or number, when it has at least
// `fields` fields.
std::optional<Row> entry(const char* database, const std::string& nameOrId, size_t fields) {
  std::vector<Row> rows = getentRows(database, {nameOrId});
  // A row too short for the fields the caller reads counts as not found.
  if (rows.empty() || rows[0].size() < fields) return std::nullopt;
  return std::move(rows[0]);
}

}  // namespace

std::optional<UserAccount> AccountLookup::user(const std::string& nameOrId) {
  return cached(users_, nameOrId, [&]() -> std::optional<UserAccount> {
    const auto row = entry("passwd", nameOrId, 4);
    if (!row) return std::nullopt;
    const auto uid = number((*row)[2]);
    const auto gid = number((*row)[3]);
    // A passwd row whose uid or gid is not a number is treated as missing, and that answer is
    // cached.
    if (!uid || !gid) return std::nullopt;
    return UserAccount{(*row)[0], *uid, *gid};
  });
}

std::optional<GroupAccount> AccountLookup::group(const std::string& nameOrId) {
  return cached(groups_, nameOrId, [&]() -> std::optional<GroupAccount> {
    const auto row = entry("group", nameOrId, 3);
    // Groups need only three fields; the member list in the fourth is optional.
    const auto gid = row ? number((*row)[2]) : std::nullopt;
    if (!gid) return std::nullopt;
    GroupAccount found{(*row)[0], *gid, {}};
    if (row->size() >= 4) {
      found.members = splitList((*row)[3]);
    }
    return found;
  });
}

std::vector<gid_t> AccountLookup::groupIds(const UserAccount& u) {
  return cached(memberships_, u.name, [&] {
    // "getent initgroups" asks the name services the way a login does.
    std::vector<gid_t> ids{u.gid};
    const std::vector<Row> rows = getentRows("initgroups", {u.name});  // "name gid gid ..."
    // The first field of the first row holds the whole line. Word 0 is the user name, so the loop
    // starts at 1 and drops gids already present. For example, "ann 1001 1001 27" with primary
    // 1001 gives {1001, 27}.
    const std::vector<std::string> words = rows.empty() ? std::vector<std::string>{} : splitFields(rows[0][0]);
    for (size_t i = 1; i < words.size(); ++i) {
      const auto gid = number(words[i]);
      if (gid && std::find(ids.begin(), ids.end(), *gid) == ids.end()) ids.push_back(*gid);
    }
    return ids;
  });
}

std::string AccountLookup::userName(uid_t uid) {
  const auto u = user(std::to_string(uid));
  // An unknown uid falls back to its decimal text, and that miss stays cached.
  return u ? u->name : std::to_string(uid);
}

std::string AccountLookup::groupName(gid_t gid) {
  const auto g = group(std::to_string(gid));
  return g ? g->name : std::to_string(gid);
}

}  // namespace brindle::fileserver
