#include "store/samba_syntax.h"

#include "common/utf8.h"

namespace brindle::fileserver {

size_t sambaContinuation(std::string_view line) {
  const size_t end = line.find_last_not_of(kSambaLineSpace);
  return end != std::string_view::npos && line[end] == '\\' ? end : std::string_view::npos;
}

bool isSambaContinued(std::string_view line) { return sambaContinuation(line) != std::string_view::npos; }

bool isSameSambaName(std::string_view a, std::string_view b) { return asciiLower(a) == asciiLower(b); }

}  // namespace brindle::fileserver
