#include "store/patterns.h"

#include "common/principal.h"

namespace brindle::fileserver {

namespace {

bool lower(char c) { return c >= 'a' && c <= 'z'; }
bool alnum(char c) { return lower(c) || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }
bool digit(char c) { return c >= '0' && c <= '9'; }

template <class First, class Rest>
bool match(std::string_view s, First first, Rest rest, size_t maxLen) {
  if (s.empty() || s.size() > maxLen || !first(s[0])) return false;
  for (size_t i = 1; i < s.size(); ++i) {
    if (!rest(s[i])) return false;
  }
  return true;
}

}  // namespace

bool localName(std::string_view s) {
  return match(s, [](char c) { return lower(c) || c == '_'; },
               [](char c) { return lower(c) || digit(c) || c == '_' || c == '-'; }, 32);
}

bool groupName(std::string_view s) {
  return match(s, [](char c) { return lower(c) || c == '_'; },
               [](char c) { return lower(c) || digit(c) || c == '_' || c == '-'; }, 26);
}

bool shareName(std::string_view s) {
  return match(s, alnum, [](char c) { return alnum(c) || c == '_' || c == '.' || c == '-'; }, 31);
}

bool netBIOS(std::string_view s) {
  auto cls = [](char c) { return alnum(c) || c == '_' || c == '-'; };
  return match(s, cls, cls, 15);
}

bool principalName(std::string_view s) {
  if (!s.empty() && s.back() == '$') s.remove_suffix(1);
  return match(s, [](char c) { return alnum(c) || c == '_'; },
               [](char c) { return alnum(c) || c == '_' || c == '.' || c == '-'; }, std::string_view::npos);
}

bool nfsClientName(std::string_view s) {
  return match(s, [](char c) { return alnum(c) || c == '*'; },
               [](char c) { return alnum(c) || c == '.' || c == '*' || c == '-'; }, std::string_view::npos);
}

bool serverName(std::string_view s) {
  auto cls = [](char c) { return alnum(c) || c == '-'; };
  return match(s, cls, cls, 15);
}

bool numericId(std::string_view s) { return match(s, digit, digit, std::string_view::npos); }

bool validPrincipal(std::string_view word) {
  const Principal p = principal(word);
  return principalName(p.name) && !numericId(p.name);
}

}  // namespace brindle::fileserver
