#include "service/exports_listing.h"

#include "common/lines.h"

namespace brindle::fileserver {

namespace {

bool isOctal(char c) { return c >= '0' && c <= '7'; }

// Splits a line into words at blanks; double quotes keep blanks inside a
// word, and \ooo stands for the byte of that octal number. A "#" outside
// quotes ends the line.
std::vector<std::string> exportWords(const std::string& line) {
  std::vector<std::string> words;
  std::string word;
  bool inWord = false, quoted = false;
  for (size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (quoted) {
      if (c == '"') {
        quoted = false;
      } else {
        word.push_back(c);
      }
      continue;
    }
    if (c == '#') break;
    if (c == ' ' || c == '\t' || c == '\r') {
      if (inWord) words.push_back(std::move(word));
      word.clear();
      inWord = false;
      continue;
    }
    inWord = true;
    if (c == '"') {
      quoted = true;
    } else if (c == '\\' && i + 3 < line.size() && isOctal(line[i + 1]) && isOctal(line[i + 2]) &&
               isOctal(line[i + 3])) {
      word.push_back(static_cast<char>((line[i + 1] - '0') * 64 + (line[i + 2] - '0') * 8 + (line[i + 3] - '0')));
      i += 3;
    } else {
      word.push_back(c);
    }
  }
  if (inWord) words.push_back(std::move(word));
  return words;
}

}  // namespace

std::vector<ExportEntry> parseExports(const std::string& text) {
  std::vector<ExportEntry> entries;
  const std::vector<std::string> lines = splitLines(text);
  for (size_t i = 0; i < lines.size(); ++i) {
    const size_t first = i;
    std::string line = lines[i];
    // A backslash at the end of a line joins the next one to it.
    while (!line.empty() && line.back() == '\\' && i + 1 < lines.size()) {
      line.pop_back();
      line += " " + lines[++i];
    }
    const std::vector<std::string> words = exportWords(line);
    if (words.empty()) continue;
    std::string defaults;
    bool any = false;
    for (size_t w = 1; w < words.size(); ++w) {
      const std::string& word = words[w];
      if (word.starts_with('-')) {
        defaults = word.substr(1);
        continue;
      }
      const size_t open = word.find('(');
      std::string options = open == std::string::npos ? defaults : word.substr(open + 1);
      if (open != std::string::npos && !options.empty() && options.back() == ')') options.pop_back();
      std::string client = word.substr(0, open);
      // Options without a client name are for everyone.
      entries.push_back({words[0], client.empty() ? "*" : client, options, first + 1});
      any = true;
    }
    // A path alone is exported to every host.
    if (!any) entries.push_back({words[0], "*", defaults, first + 1});
  }
  return entries;
}

}  // namespace brindle::fileserver
