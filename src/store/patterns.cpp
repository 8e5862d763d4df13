/*
 * Name checks built on one helper, isWholeMatch, which tests the first character with one class
 * and every later character with another, under a length cap. The classes are hand-written ASCII
 * ranges, so the locale has no effect and non-ASCII bytes never match. Each check picks its two
 * classes and a limit, with npos meaning no limit. principalName first drops one trailing '$'.
 * isValidPrincipal splits a word with principal() and rejects names made only of digits.
 */
#include "store/patterns.h"

#include "host/principal.h"

namespace brindle::fileserver {

namespace {

bool isLower(char c) { return c >= 'a' && c <= 'z'; }
bool isAlnum(char c) { return isLower(c) || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

template <class First, class Rest>
bool isWholeMatch(std::string_view s, First first, Rest rest, size_t maxLen) {
  // An empty string never matches, so every pattern needs at least one character; maxLen counts
  // the first character too.
  if (s.empty() || s.size() > maxLen || !first(s[0])) return false;
  for (size_t i = 1; i < s.size(); ++i) {
    if (!rest(s[i])) return false;
  }
  return true;
}

}  // namespace

bool localName(std::string_view s) {
  return isWholeMatch(s, [](char c) { return isLower(c) || c == '_'; },
               [](char c) { return isLower(c) || isDigit(c) || c == '_' || c == '-'; }, 32);
}

bool groupName(std::string_view s) {
  return isWholeMatch(s, [](char c) { return isLower(c) || c == '_'; },
               [](char c) { return isLower(c) || isDigit(c) || c == '_' || c == '-'; }, 26);
}

bool shareName(std::string_view s) {
  return isWholeMatch(s, isAlnum, [](char c) { return isAlnum(c) || c == '_' || c == '.' || c == '-'; }, 31);
}

bool netBIOS(std::string_view s) {
  auto cls = [](char c) { return isAlnum(c) || c == '_' || c == '-'; };
  return isWholeMatch(s, cls, cls, 15);
}

bool principalName(std::string_view s) {
  // Only one trailing '$' is removed, so "$" alone becomes empty and fails.
  if (!s.empty() && s.back() == '$') s.remove_suffix(1);
  return isWholeMatch(s, [](char c) { return isAlnum(c) || c == '_'; },
               [](char c) { return isAlnum(c) || c == '_' || c == '.' || c == '-'; }, std::string_view::npos);
}

bool nfsClientName(std::string_view s) {
  return isWholeMatch(s, [](char c) { return isAlnum(c) || c == '*'; },
               [](char c) { return isAlnum(c) || c == '.' || c == '*' || c == '-'; }, std::string_view::npos);
}

bool serverName(std::string_view s) {
  auto cls = [](char c) { return isAlnum(c) || c == '-'; };
  return isWholeMatch(s, cls, cls, 15);
}

// Any length of digits matches: "1000" does, "10a" does not.
bool isNumericId(std::string_view s) { return isWholeMatch(s, isDigit, isDigit, std::string_view::npos); }

bool isValidPrincipal(std::string_view word) {
  const Principal p = principal(word);
  return principalName(p.name) && !isNumericId(p.name);
}

}  // namespace brindle::fileserver
