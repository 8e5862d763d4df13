// How Samba's parser reads a line of smb.conf: the white space it trims at
// the end, the backslash that joins the next line, names without letter case.
#pragma once

#include <string_view>

namespace brindle::fileserver {

// The white space Samba trims at the end of a line before it looks for a
// joining backslash (testparm joins after each of them).
inline constexpr std::string_view kSambaLineSpace = " \t\v\f\r";

// The position of the backslash that makes Samba join the next line to this
// one: the last character once the white space at the end is gone; npos when
// the line does not join.
size_t sambaContinuation(std::string_view line);
bool isSambaContinued(std::string_view line);

// Section and parameter names compared as Samba does, ASCII letters without
// regard to case.
bool isSameSambaName(std::string_view a, std::string_view b);

}  // namespace brindle::fileserver
