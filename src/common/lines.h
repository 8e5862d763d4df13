// Splits a text into lines; a final line feed ends the last line and adds no
// empty one.
#pragma once

#include <string>
#include <string_view>
#include <vector>

inline std::vector<std::string> splitLines(std::string_view text) {
  std::vector<std::string> lines;
  while (!text.empty()) {
    const size_t nl = text.find('\n');
    lines.emplace_back(text.substr(0, nl));
    text = nl == std::string_view::npos ? std::string_view{} : text.substr(nl + 1);
  }
  return lines;
}
