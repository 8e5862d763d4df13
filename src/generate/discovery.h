// Network discovery: while Samba serves, the server answers WS-Discovery
// (Windows) through wsdd and mDNS/DNS-SD (macOS, Linux) through avahi, with
// which smbd registers itself.
#pragma once

#include <string_view>

#include "store/settings.h"

namespace brindle::fileserver {

// The setting "discovery" is yes and Samba is among the protocols.
bool isDiscoveryOn(const fsSettings& s);

struct DiscoveryPort {
  std::string_view transport;  // as the rules file writes it
  std::string_view port;
};

// The ports the clients reach: WS-Discovery probes and its metadata
// exchange, and mDNS.
inline constexpr DiscoveryPort kDiscoveryPorts[] = {{"udp", "3702"}, {"tcp", "5357"}, {"udp", "5353"}};

}  // namespace brindle::fileserver
