/*
 * Parses list words into principals by their first character, and asks getent whether the account
 * exists.
 */
#include "host/principal.h"

#include "host/account_rows.h"

namespace brindle::fileserver {

namespace {

Principal split(std::string_view word, std::string_view groupMarks) {
  // Only the first character is tested and dropped, so "@@staff" names the group "@staff"; an
  // empty word is a user.
  const bool group = !word.empty() && groupMarks.find(word.front()) != std::string_view::npos;
  return Principal{group, std::string(word.substr(group ? 1 : 0))};
}

}  // namespace

Principal principal(std::string_view word) { return split(word, "@"); }

Principal sambaListPrincipal(std::string_view word) { return split(word, "@+&"); }

bool hasAccount(const Principal& p) {
  return !getentRows(p.database(), {p.name}).empty();
}

}  // namespace brindle::fileserver
