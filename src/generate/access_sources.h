// Who may connect, as the ACCESS setting says: the firewall rules' sources and
// Samba's `hosts allow`, one list for both.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "common/error.h"
#include "store/settings.h"

namespace brindle::fileserver {

// The server's local networks when access is "local", else nothing (the
// other forms need no lookup).
Result<std::vector<std::string>> accessLocalNetworks(const fsSettings& s);

// The sources: the local networks for "local", else the words of ACCESS
// ("any" stands for every source).
std::vector<std::string> accessSources(const fsSettings& s, const std::vector<std::string>& localNetworks);

// Samba's `hosts allow` value: the sources and the loopback addresses, so
// that the server's own tools keep working; nothing when any source may
// connect. A source that is no network or address is refused.
Result<std::optional<std::string>> hostsAllow(const std::vector<std::string>& sources);

}  // namespace brindle::fileserver
