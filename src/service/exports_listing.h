// Export lines as exportfs reads them, from an exports file or from
// `exportfs -s`: a path (quoted, or with octal escapes such as \040), then
// clients each with their options in parentheses; "-options" after the path
// sets the options of the clients without their own.
#pragma once

#include <string>
#include <vector>

namespace brindle::fileserver {

struct ExportEntry {
  std::string path;
  std::string client;
  std::string options;  // as written, without the parentheses
  size_t line = 0;      // the first physical line
};

std::vector<ExportEntry> parseExports(const std::string& text);

}  // namespace brindle::fileserver
