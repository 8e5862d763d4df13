// The valid-network check and %q quoting: a prefix that parses prints back as
// a valid network; a quoted value is one printable, closed string.
#include <string>
#include <string_view>

#include "common/network.h"
#include "common/quote.h"
#include "fuzz_check.h"

using namespace brindle::fileserver;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  const bool valid = validNetwork(text).has_value();
  if (auto prefix = parsePrefix(text)) {
    check(valid, "a prefix is a valid network");
    const std::string masked = maskedPrefixText(*prefix);
    check(validNetwork(masked).has_value(), "a masked prefix is a valid network");
    check(maskedPrefixText(*parsePrefix(masked)) == masked, "masking twice changes nothing");
  }
  if (auto address = parseAddress(text)) check(valid, "an address is a valid network");

  const std::string q = quote(text);
  check(q.size() >= 2 && q.front() == '"' && q.back() == '"', "quoted in double quotes");
  for (size_t i = 1; i + 1 < q.size(); ++i) {
    const auto c = static_cast<unsigned char>(q[i]);
    check(c >= 0x20 && c != 0x7F, "no control byte in a quoted value");
    if (c == '\\') {
      ++i;  // the escaped character
      continue;
    }
    check(c != '"', "no bare double quote inside");
  }
  return 0;
}
