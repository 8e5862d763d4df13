// The product's firewall module, which turns the rules file into packet
// filter rules; an optional sibling of this module.
#pragma once

#include <optional>
#include <string>

#include "store/settings.h"

namespace brindle::fileserver {

// Under BRINDLE_LIB (unset or empty: the default library directory).
std::string firewallModulePath();
// The file exists (links followed) with an execute bit.
bool hasFirewallModule();
// Said when access is limited but no firewall module filters the ports:
// then only Samba's hosts allow and the NFS clients hold the limit.
std::optional<std::string> unfilteredPorts(const fsSettings& s);
// Prints that as one warning line on standard error.
void warnUnfilteredPorts(const fsSettings& s);

}  // namespace brindle::fileserver
