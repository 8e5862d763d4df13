// Reads exports as exportfs takes them: the lines of an exports file
// (continuation lines, comments, quoted paths, default options) and the
// listing of `exportfs -s`, one entry per path and client.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace brindle::fileserver {

struct ExportEntry {
  std::string path;
  std::string client;   // "*" for everyone
  std::string options;  // as written, without parentheses
};

std::vector<ExportEntry> parseExports(std::string_view text);

}  // namespace brindle::fileserver
