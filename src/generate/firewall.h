// The firewall rules text that the product's firewall module reads.
#pragma once

#include <string>

#include "common/error.h"
#include "store/settings.h"

#include <vector>

namespace brindle::fileserver {

// `localNetworks` are the sources when access is "local".
Result<std::string> firewall(const fsSettings& s, const std::vector<std::string>& localNetworks);

}  // namespace brindle::fileserver
