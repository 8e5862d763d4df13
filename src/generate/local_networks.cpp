/*
 * Both functions return a failure status with a message, reading nothing.
 */
#include "generate/local_networks.h"

Status localNetworks(std::istream&, std::ostream&) { return fail("not implemented: localNetworks"); }
Result<std::vector<std::string>> getLocalNetworks() { return fail("not implemented: getLocalNetworks"); }
