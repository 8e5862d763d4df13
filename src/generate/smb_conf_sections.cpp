#include "generate/smb_conf_sections.h"

#include "common/lines.h"
#include "common/utf8.h"
#include "generate/smb_conf_includes.h"

namespace brindle::fileserver {

namespace {

// One line as Samba reads it: a physical line and those joined to it.
struct Logical {
  size_t begin, end;  // byte offsets: start of the first line, end of the last (with its line feed)
  size_t first;       // index of the first physical line
  std::string text;   // the joined text, backslashes of the joins removed
};

std::vector<Logical> logicalLines(std::string_view text) {
  const std::vector<std::string_view> lines = splitLinesExactly(text);
  const std::vector<bool> joins = joinsNext(lines);
  std::vector<Logical> out;
  size_t offset = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    const size_t start = offset;
    std::string joined;
    const size_t first = i;
    for (;; ++i) {
      std::string_view piece = lines[i];
      offset += piece.size() + (offset + piece.size() < text.size() ? 1 : 0);
      if (!joins[i]) {
        joined.append(piece);
        break;
      }
      piece = piece.substr(0, piece.find_last_not_of(" \t\v\f\r"));  // drops the backslash
      joined.append(piece);
      if (i + 1 == lines.size()) break;
    }
    out.push_back({start, offset, first, std::move(joined)});
  }
  return out;
}

std::string headerName(std::string_view trimmed) {
  const size_t close = trimmed.find(']');
  return trimSpace(trimmed.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1));
}

}  // namespace

std::vector<SmbSection> findSections(std::string_view text, std::string_view name) {
  std::vector<SmbSection> found;
  SmbSection* current = nullptr;
  for (const Logical& l : logicalLines(text)) {
    const std::string trimmed = trimSpace(l.text);
    if (trimmed.empty() || trimmed.starts_with('#') || trimmed.starts_with(';')) continue;
    if (trimmed.starts_with('[')) {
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
  for (const Logical& l : logicalLines(text)) {
    if (auto value = includeValue(l.text)) files.push_back(*value);
  }
  return files;
}

}  // namespace brindle::fileserver
