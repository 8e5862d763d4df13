// The local-network filter: any input gives sorted, distinct IPv4 networks
// with their host bits cleared.
#include <sstream>
#include <string>

#include "common/network.h"
#include "fuzz_check.h"
#include "generate/local_networks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  std::ostringstream out;
  if (!localNetworks(in, out)) return 0;
  std::istringstream result(out.str());
  std::string line, previous;
  while (std::getline(result, line)) {
    auto prefix = parsePrefix(line);
    check(prefix.has_value() && prefix->address.v4, "every line is an IPv4 network");
    check(maskedPrefixText(*prefix) == line, "host bits are cleared");
    check(previous.empty() || previous < line, "sorted and distinct");
    previous = line;
  }
  return 0;
}
