// The server's local IPv4 networks, from `ip -o -4 addr show scope global`.
#pragma once

#include <istream>
#include <ostream>
#include <string>
#include <vector>

#include "common/error.h"

// Filters `ip -o -4 addr` lines into sorted, de-duplicated networks.
Status localNetworks(std::istream& input, std::ostream& output);
Result<std::vector<std::string>> getLocalNetworks();
