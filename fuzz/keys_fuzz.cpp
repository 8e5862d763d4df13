// Key decoding: any sequence decodes to a known key name or stays as it is.
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "terminal/keys.h"

using namespace brindle::fileserver;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view seq(reinterpret_cast<const char*>(data), size);
  const std::string key = decodeKey(seq);
  if (key == seq) return 0;
  bool named = false;
  for (std::string_view name : {"up", "down", "left", "right", "home", "end", "f1", "f9", "f10"}) named |= key == name;
  check(named, "a decoded key is a key name");
  return 0;
}
