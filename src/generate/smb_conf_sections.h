// Finds a share section in a Samba configuration text as Samba reads it
// (continuation lines, comments, names without regard to case), so that it
// can be read parameter by parameter and cut out with the rest of the text
// kept byte for byte.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace brindle::fileserver {

struct SmbSection {
  size_t begin = 0;  // byte offset of the header line
  size_t end = 0;    // byte offset just after its last parameter line
  size_t line = 0;   // line number of the header, from 1
  // The parameters in order: name as written (trimmed), value (trimmed,
  // continuation lines joined).
  std::vector<std::pair<std::string, std::string>> params;
  bool hasInclude = false;  // an include line stands inside it
};

// Every section of that name in the text.
std::vector<SmbSection> findSections(std::string_view text, std::string_view name);
// The text without the section's lines.
std::string withoutSection(std::string_view text, const SmbSection& section);
// The files the text includes, as written, in order.
std::vector<std::string> includedFiles(std::string_view text);

}  // namespace brindle::fileserver
