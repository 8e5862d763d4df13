/*
 * Parses exports text, from an exports file or from the `exportfs -s` listing, into one entry per
 * path and client. Backslash-newline pairs are joined first, then words splits each line at blanks
 * while honoring double quotes and '#' comments. unescapeOctal undoes \ooo escapes in the path
 * only. A word starting with '-' sets default options for the later clients of that line that have
 * no parentheses of their own.
 */
#include "service/export_lines.h"

#include "common/lines.h"

namespace brindle::fileserver {

namespace {

bool isOctal(char c) { return c >= '0' && c <= '7'; }

// exportfs writes a space in a path as "\040".
std::string unescapeOctal(std::string_view s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    // Needs three octal digits after the backslash: "\040" gives 0*64 + 4*8 + 0 = 32, a space;
    // "\04" at the end of the path is kept as written.
    if (s[i] == '\\' && i + 3 < s.size() && isOctal(s[i + 1]) && isOctal(s[i + 2]) && isOctal(s[i + 3])) {
      out.push_back(static_cast<char>((s[i + 1] - '0') * 64 + (s[i + 2] - '0') * 8 + (s[i + 3] - '0')));
      i += 3;
    } else {
      out.push_back(s[i]);
    }
  }
  return out;
}

// The words of a line up to a comment; double quotes keep white space.
std::vector<std::string> words(std::string_view line) {
  std::vector<std::string> list;
  std::string word;
  bool quoted = false, inWord = false;
  for (char c : line) {
    if (!quoted && c == '#') break;
    if (c == '"') {
      quoted = !quoted;
      // Setting inWord on a quote lets "" stand as an empty word.
      inWord = true;
    } else if (!quoted && (c == ' ' || c == '\t' || c == '\r')) {
      if (inWord) list.push_back(std::move(word));
      word.clear();
      inWord = false;
    } else {
      word.push_back(c);
      inWord = true;
    }
  }
  if (inWord) list.push_back(std::move(word));
  return list;
}

}  // namespace

std::vector<ExportEntry> parseExports(std::string_view text) {
  std::string joined(text);
  // Each search starts again from the front, and every backslash-newline becomes one space, so a
  // continued line parses as one line.
  for (size_t at; (at = joined.find("\\\n")) != std::string::npos;) joined.replace(at, 2, " ");
  std::vector<ExportEntry> entries;
  for (const std::string& line : splitLines(joined)) {
    const std::vector<std::string> w = words(line);
    if (w.empty()) continue;
    const std::string path = unescapeOctal(w[0]);
    std::string defaults;
    bool any = false;
    for (size_t i = 1; i < w.size(); ++i) {
      // A later "-options" word replaces the earlier defaults, and it only affects the clients
      // after it.
      if (w[i].starts_with('-')) {
        defaults = w[i].substr(1);
        continue;
      }
      const size_t open = w[i].find('(');
      std::string client = w[i].substr(0, open);
      std::string options = defaults;
      if (open != std::string::npos) {
        // Options in parentheses replace the defaults entirely; they are not merged with them.
        options = w[i].substr(open + 1);
        if (!options.empty() && options.back() == ')') options.pop_back();
      }
      // A word such as "(rw)" has no client before the parenthesis, so it is read as everyone.
      entries.push_back({path, client.empty() ? "*" : client, options});
      any = true;
    }
    // A path alone is exported to everyone.
    if (!any) entries.push_back({path, "*", defaults});
  }
  return entries;
}

}  // namespace brindle::fileserver
