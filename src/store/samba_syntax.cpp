/*
 * Reproduces how Samba reads smb.conf lines. sambaContinuation finds a backslash left at the end
 * once trailing white space is trimmed, sambaJoins marks which physical lines join the next, and
 * sambaLines merges each run of joined lines into one logical line with its byte range. The name
 * helpers compare or normalise names by ASCII case, and the parameter key also loses spaces and
 * tabs.
 */
#include "store/samba_syntax.h"

#include "common/lines.h"
#include "common/utf8.h"

namespace brindle::fileserver {

size_t sambaContinuation(std::string_view line) {
  const size_t end = line.find_last_not_of(kSambaLineSpace);
  return end != std::string_view::npos && line[end] == '\\' ? end : std::string_view::npos;
}

bool isSambaContinued(std::string_view line) { return sambaContinuation(line) != std::string_view::npos; }

std::vector<bool> sambaJoins(const std::vector<std::string_view>& lines) {
  std::vector<bool> joins(lines.size());
  bool joined = false;
  for (size_t i = 0; i < lines.size(); ++i) {
    std::string_view line = lines[i];
    const size_t start = line.find_first_not_of(kSambaLineSpace);
    const bool comment = start != std::string_view::npos && (line[start] == '#' || line[start] == ';');
    // A comment line joins only when the line before it joined. "# a \" on its own does not join,
    // but after "x = 1 \" it does.
    joins[i] = isSambaContinued(line) && (joined || !comment);
    joined = joins[i];
  }
  return joins;
}

std::vector<SambaLine> sambaLines(std::string_view text) {
  const std::vector<std::string_view> lines = splitLinesExactly(text);
  const std::vector<bool> joins = sambaJoins(lines);
  std::vector<SambaLine> out;
  size_t offset = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    const size_t start = offset;
    std::string joined;
    const size_t first = i;
    for (;; ++i) {
      std::string_view piece = lines[i];
      // The line feed is counted only when more text follows, so a final line without one ends
      // exactly at text.size().
      offset += piece.size() + (offset + piece.size() < text.size() ? 1 : 0);
      if (!joins[i]) {
        joined.append(piece);
        break;
      }
      joined.append(piece.substr(0, sambaContinuation(piece)));  // without the backslash
      // A backslash on the last line has nothing to join, so the loop stops instead of reading
      // past the end.
      if (i + 1 == lines.size()) break;
    }
    out.push_back({start, offset, first, std::move(joined)});
  }
  return out;
}

std::string sambaParameterKey(std::string_view name) {
  std::string key;
  for (char c : asciiLower(name)) {
    if (c != ' ' && c != '\t') key.push_back(c);
  }
  return key;
}

bool isSameSambaName(std::string_view a, std::string_view b) { return asciiLower(a) == asciiLower(b); }

}  // namespace brindle::fileserver
