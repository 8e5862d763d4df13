/*
 * Reads Samba configuration text line by line as sambaLines splits it. findSections keeps a
 * pointer to the open section whose header matches the name, extends its end with each parameter
 * line and records the parameters; withoutSection cuts that byte range; includedFiles collects
 * include values from every line, whatever section holds it.
 */
#include "generate/smb_conf_sections.h"

#include "common/utf8.h"
#include "generate/smb_conf_includes.h"
#include "store/samba_syntax.h"

namespace brindle::fileserver {

namespace {

// Takes what lies between the opening '[' and the first ']', or up to the end when there is none;
// " [GLOBAL] " gives "GLOBAL".
std::string headerName(std::string_view trimmed) {
  const size_t close = trimmed.find(']');
  return trimSpace(trimmed.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1));
}

}  // namespace

std::vector<SmbSection> findSections(std::string_view text, std::string_view name) {
  std::vector<SmbSection> found;
  SmbSection* current = nullptr;
  for (const SambaLine& l : sambaLines(text)) {
    const std::string trimmed = trimSpace(l.text);
    // Empty and comment lines never move a section's end, so comments and empty lines after its
    // last parameter stay when the section is cut out.
    if (trimmed.empty() || trimmed.starts_with('#') || trimmed.starts_with(';')) continue;
    if (trimmed.starts_with('[')) {
      // Any header closes the open section, even one with a different name.
      current = nullptr;
      if (asciiLower(headerName(trimmed)) == asciiLower(name)) {
        found.push_back(SmbSection{l.begin, l.end, l.first + 1, {}, false});
        current = &found.back();
      }
      continue;
    }
    if (current == nullptr) continue;
    current->end = l.end;
    if (includeValue(l.text)) current->hasInclude = true;
    const size_t eq = trimmed.find('=');
    // A line without '=' is kept as a parameter with an empty value.
    if (eq == std::string::npos) {
      current->params.emplace_back(trimmed, "");
    } else {
      current->params.emplace_back(trimSpace(trimmed.substr(0, eq)), trimSpace(trimmed.substr(eq + 1)));
    }
  }
  return found;
}

std::string withoutSection(std::string_view text, const SmbSection& section) {
  return std::string(text.substr(0, section.begin)) + std::string(text.substr(section.end));
}

std::vector<std::string> includedFiles(std::string_view text) {
  std::vector<std::string> files;
  for (const SambaLine& l : sambaLines(text)) {
    if (auto value = includeValue(l.text)) files.push_back(*value);
  }
  return files;
}

}  // namespace brindle::fileserver
