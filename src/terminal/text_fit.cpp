#include "terminal/text_fit.h"

#include "common/utf8.h"

namespace {

bool isControl(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

}  // namespace

std::u32string cleanPoints(std::string_view s) {
  std::u32string out;
  out.reserve(s.size());
  for (size_t pos = 0; pos < s.size();) {
    const char32_t c = decodeUtf8At(s, pos);
    if (!isControl(c)) out.push_back(c);
  }
  return out;
}

std::string clean(std::string_view s) { return encodeUtf8(cleanPoints(s)); }

std::string fit(std::string_view s, int n) {
  if (n <= 0) return "";
  std::u32string points = cleanPoints(s);
  const size_t width = static_cast<size_t>(n);
  if (points.size() > width) {
    if (n <= 2) return encodeUtf8(points.substr(0, width));
    return encodeUtf8(points.substr(0, width - 2)) + "..";
  }
  points.append(width - points.size(), U' ');
  return encodeUtf8(points);
}

std::vector<std::string> splitLines(std::string_view s) {
  std::vector<std::string> lines(1);
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\n') {
      lines.emplace_back();
    } else if (s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n') {
      continue;
    } else {
      lines.back().push_back(s[i]);
    }
  }
  return lines;
}

std::vector<std::string> wrap(std::string_view s, int width) {
  std::vector<std::string> lines;
  if (width <= 0) return lines;
  const size_t limit = static_cast<size_t>(width);
  for (const std::string& paragraph : splitLines(s)) {
    std::u32string line;
    for (const std::string& w : splitFields(clean(paragraph))) {
      std::u32string word = decodeUtf8(w);
      if (!line.empty() && line.size() + word.size() + 1 > limit) {
        lines.push_back(encodeUtf8(line));
        line.clear();
      }
      if (!line.empty()) line.push_back(U' ');
      while (word.size() > limit) {
        lines.push_back(encodeUtf8(word.substr(0, limit)));
        word.erase(0, limit);
      }
      line += word;
    }
    lines.push_back(encodeUtf8(line));
  }
  return lines;
}
