/*
 * Turns UTF-8 text into what a terminal row can show. cleanPoints decodes the text and drops
 * controls, and cellWidth and widthOf count cells per code point. fit and wrap then cut and pad by
 * cells, not by bytes or code points. prefixFitting is the shared cut: fit keeps a prefix before
 * "..", and wrap splits a word wider than the line.
 */
#include "terminal/text_fit.h"

#include <utf8proc.h>

#include "common/lines.h"
#include "common/utf8.h"

namespace brindle::fileserver {

namespace {

bool isControl(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

// The code points of `points` from the start that fill at most `cells` cells,
// combining marks with their character; `used` gets the cells they fill.
size_t prefixFitting(std::u32string_view points, int cells, int& used) {
  used = 0;
  size_t n = 0;
  for (; n < points.size(); ++n) {
    const int w = cellWidth(points[n]);
    if (used + w > cells) break;
    used += w;
  }
  return n;
}

int widthOf(std::u32string_view points) {
  int w = 0;
  for (char32_t c : points) w += cellWidth(c);
  return w;
}

}  // namespace

int cellWidth(char32_t c) {
  // ASCII is decided here without the library: 0x20 to 0x7E take one cell and C0 controls none.
  // Values past U+10FFFF count as one cell instead of reaching utf8proc.
  if (c < 0x7F) return c < 0x20 ? 0 : 1;
  if (c > 0x10FFFF) return 1;
  return utf8proc_charwidth(static_cast<utf8proc_int32_t>(c));
}

int textWidth(std::string_view s) { return widthOf(cleanPoints(s)); }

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
  const int width = widthOf(points);
  if (width > n) {
    // Two cells are kept for ".." only when n is above 2. Example: "a中文" at n 4 is 5 cells wide,
    // so keep is 2. The prefix stops before 中 with used 1, one space pads to 2, and the result is
    // "a ..".
    const int keep = n <= 2 ? n : n - 2;
    int used = 0;
    points.resize(prefixFitting(points, keep, used));
    points.append(static_cast<size_t>(keep - used), U' ');
    if (n > 2) points += U"..";
    return encodeUtf8(points);
  }
  points.append(static_cast<size_t>(n - width), U' ');
  return encodeUtf8(points);
}

std::vector<std::string> displayLines(std::string_view s) {
  const std::vector<std::string_view> parts = splitLinesExactly(s);
  std::vector<std::string> lines;
  for (size_t i = 0; i < parts.size(); ++i) {
    std::string_view line = parts[i];
    // Only a part followed by another loses its CR, so CR LF counts as LF while a CR ending the
    // text stays.
    if (i + 1 < parts.size() && line.ends_with('\r')) line.remove_suffix(1);
    lines.emplace_back(line);
  }
  return lines;
}

std::vector<std::string> wrap(std::string_view s, int width) {
  std::vector<std::string> lines;
  if (width <= 0) return lines;
  for (const std::string& paragraph : displayLines(s)) {
    std::u32string line;
    int lineWidth = 0;
    for (const std::string& w : splitFields(clean(paragraph))) {
      std::u32string word = decodeUtf8(w);
      int wordWidth = widthOf(word);
      // A word that cannot join the line sends the line out first. Any word wider than width fails
      // this test, so the splitting loop below only ever runs on an empty line.
      if (!line.empty() && lineWidth + wordWidth + 1 > width) {
        lines.push_back(encodeUtf8(line));
        line.clear();
        lineWidth = 0;
      }
      if (!line.empty()) {
        line.push_back(U' ');
        ++lineWidth;
      }
      while (wordWidth > width) {
        int used = 0;
        size_t cut = prefixFitting(word, width, used);
        if (cut == 0) used = cellWidth(word[cut++]);  // a wide character on a line of one cell
        if (cut == word.size()) break;                // ...which then stays on the line
        lines.push_back(encodeUtf8(word.substr(0, cut)));
        word.erase(0, cut);
        wordWidth -= used;
      }
      line += word;
      lineWidth += wordWidth;
    }
    lines.push_back(encodeUtf8(line));
  }
  return lines;
}

}  // namespace brindle::fileserver
