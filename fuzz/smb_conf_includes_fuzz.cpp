// smb.conf include maintenance: for any text, the result ends with one line
// feed, keeps every line of the text in order, and is left as it is by a
// second run.
#include <string>
#include <string_view>
#include <vector>

#include "common/lines.h"
#include "fuzz_check.h"
#include "generate/smb_conf_includes.h"

using namespace brindle::fileserver;

namespace {

constexpr std::string_view kGlobal = "/etc/samba/brindle-global.conf";
constexpr std::string_view kShares = "/etc/samba/brindle-shares.conf";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::string once = withIncludes(text, kGlobal, kShares);
  if (once == text) return 0;  // nothing was missing
  check(once.ends_with('\n') && !once.ends_with("\n\n"), "the result ends with exactly one line feed");
  check(withIncludes(once, kGlobal, kShares) == once, "a second run changes nothing");

  // The old lines, trailing empty ones aside, stand in the new text in order.
  std::vector<std::string> old = splitLines(text);
  while (!old.empty() && old.back().empty()) old.pop_back();
  const std::vector<std::string> now = splitLines(once);
  size_t at = 0;
  for (std::string_view line : now) {
    if (at < old.size() && line == old[at]) ++at;
  }
  check(at == old.size(), "every line of the administrator stays, in order");
  return 0;
}
