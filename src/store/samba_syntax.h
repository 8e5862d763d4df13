// How Samba's parser reads a line of smb.conf: the white space it trims at
// the end, the backslash that joins the next line, names without letter case.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace brindle::fileserver {

// The white space Samba trims at the end of a line before it looks for a
// joining backslash (testparm joins after each of them).
inline constexpr std::string_view kSambaLineSpace = " \t\v\f\r";

// The position of the backslash that makes Samba join the next line to this
// one: the last character once the white space at the end is gone; npos when
// the line does not join.
size_t sambaContinuation(std::string_view line);
bool isSambaContinued(std::string_view line);

// For every physical line, whether Samba joins the next line to it: a line
// that ends in a backslash once the white space Samba trims is gone, unless
// it is a comment line of its own. A joined line is part of the value before
// it, never a line of its own.
std::vector<bool> sambaJoins(const std::vector<std::string_view>& lines);

// One line as Samba reads it: a physical line and those joined to it.
struct SambaLine {
  size_t begin = 0, end = 0;  // byte offsets: start of the first line, end of the last (with its line feed)
  size_t first = 0;           // index of the first physical line
  std::string text;           // the joined text, backslashes of the joins removed
};
std::vector<SambaLine> sambaLines(std::string_view text);

// Samba's own name of a parameter: letter case and blanks do not count.
std::string sambaParameterKey(std::string_view name);

// Section and parameter names compared as Samba does, ASCII letters without
// regard to case.
bool isSameSambaName(std::string_view a, std::string_view b);

}  // namespace brindle::fileserver
