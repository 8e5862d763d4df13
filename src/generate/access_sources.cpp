/*
 * Turns the ACCESS setting into the network sources allowed to connect, and those sources into one
 * joined host list.
 */
#include "generate/access_sources.h"

#include <algorithm>

#include "common/network.h"
#include "common/utf8.h"
#include "host/local_networks.h"

namespace brindle::fileserver {

// Host networks are looked up only when ACCESS is local, so any other value never queries the
// host.
Result<std::vector<std::string>> accessLocalNetworks(const fsSettings& s) {
  if (s.setting("ACCESS") != "local") return std::vector<std::string>{};
  return getLocalNetworks();
}

std::vector<std::string> accessSources(const fsSettings& s, const std::vector<std::string>& localNetworks) {
  const std::string access = s.setting("ACCESS");
  return access == "local" ? localNetworks : splitFields(access);
}

Result<std::optional<std::string>> hostsAllow(const std::vector<std::string>& sources) {
  // A source of "any" lifts the restriction, which is given as an empty optional.
  if (std::find(sources.begin(), sources.end(), "any") != sources.end()) return std::optional<std::string>{};
  for (const std::string& source : sources) {
    if (auto st = validNetwork(source); !st) return fail(st.error());
  }
  std::vector<std::string> hosts = sources;
  hosts.insert(hosts.end(), {"127.0.0.1", "::1"});
  return std::optional<std::string>{joinWords(hosts)};
}

}  // namespace brindle::fileserver
