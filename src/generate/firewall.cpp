#include "generate/firewall.h"

Result<std::string> firewall(const fsSettings&) { return fail("not implemented: firewall"); }
