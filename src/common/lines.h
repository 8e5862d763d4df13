// Splits a text into lines at line feeds.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace brindle::fileserver {

// The lines of a listing or a file read for its lines: a final line feed ends
// the last line and adds no empty one.
inline std::vector<std::string> splitLines(std::string_view text) {
  std::vector<std::string> lines;
  while (!text.empty()) {
    const size_t nl = text.find('\n');
    lines.emplace_back(text.substr(0, nl));
    text = nl == std::string_view::npos ? std::string_view{} : text.substr(nl + 1);
  }
  return lines;
}

// The parts of `text` between line feeds, for an editor that must give the
// text back byte for byte: joined with line feeds they are `text` again, so a
// final line feed leaves an empty last part and an empty text one empty part.
inline std::vector<std::string_view> splitLinesExactly(std::string_view text) {
  std::vector<std::string_view> lines;
  for (;;) {
    const size_t nl = text.find('\n');
    lines.push_back(text.substr(0, nl));
    if (nl == std::string_view::npos) return lines;
    text.remove_prefix(nl + 1);
  }
}

}  // namespace brindle::fileserver
