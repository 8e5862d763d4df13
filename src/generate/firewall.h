// The firewall rules text that the product's firewall module reads.
#pragma once

#include <string>

#include "common/error.h"
#include "store/settings.h"

Result<std::string> firewall(const fsSettings& s);
