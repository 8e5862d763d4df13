// The local-network filter: any input gives sorted, distinct IPv4 networks
// with their host bits cleared.
#include <string>
#include <string_view>

#include "common/network.h"
#include "fuzz_check.h"
#include "host/local_networks.h"

using namespace brindle::fileserver;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto networks = filterLocalNetworks(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!networks) return 0;
  std::string previous;
  for (const std::string& line : *networks) {
    auto prefix = parsePrefix(line);
    check(prefix.has_value() && prefix->address.v4, "every network is an IPv4 network");
    check(maskedPrefixText(*prefix) == line, "host bits are cleared");
    check(previous.empty() || previous < line, "sorted and distinct");
    previous = line;
  }
  return 0;
}
