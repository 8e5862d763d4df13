// Standard output of the reports, through stdio's buffer.
#pragma once

#include <cstdio>
#include <string_view>

namespace brindle::fileserver {

inline void writeOut(std::string_view s) { std::fwrite(s.data(), 1, s.size(), stdout); }
inline void writeErr(std::string_view s) { std::fwrite(s.data(), 1, s.size(), stderr); }

}  // namespace brindle::fileserver
