// The server's local IPv4 networks: the filter over `ip -o -4 addr` lines
// and the reader that runs ip.
#pragma once

#include <istream>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "common/error.h"

namespace brindle::fileserver {

// Filters `ip -o -4 addr` lines into sorted, de-duplicated networks.
Result<std::vector<std::string>> filterLocalNetworks(std::string_view text);
// The same from a stream to a stream, one network a line.
Status localNetworks(std::istream& input, std::ostream& output);
// From `ip -o -4 addr show scope global`.
Result<std::vector<std::string>> getLocalNetworks();

}  // namespace brindle::fileserver
