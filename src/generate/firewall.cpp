/*
 * Builds the firewall rules text: the generated header, then one tab-separated allow row per
 * source and port, grouped by source in the order accessSources gives them. Every source other
 * than "any" must pass validNetwork first.
 */
#include "generate/firewall.h"

#include <vector>

#include "common/network.h"
#include "common/utf8.h"
#include "generate/access_sources.h"
#include "generate/discovery.h"
#include "generate/generated_header.h"
#include "store/protocol_table.h"

namespace brindle::fileserver {

Result<std::string> firewall(const fsSettings& s, const std::vector<std::string>& localNetworks) {
  std::string rules(kGeneratedHeader);

  const std::vector<std::string> sources = accessSources(s, localNetworks);

  // Samba rows need at least one share, and NFS version 3 rows also need NFS itself.
  const bool smb = s.hasProtocol(kSamba.word) && !s.shares.empty();
  const bool discovery = isDiscoveryOn(s);
  const bool nfs = s.hasProtocol(kNfs.word);
  const bool nfs3 = nfs && hasNfs3(s);
  // allow <transport> <port> any <source> <name>
  auto row = [&](std::string_view transport, std::string_view port, std::string_view source, std::string_view name) {
    rules.append("allow\t").append(transport).append("\t").append(port).append("\tany\t");
    rules.append(source).append("\t").append(name).append("\n");
  };
  for (const std::string& source : sources) {
    if (source != "any") {
      // One bad source fails the whole text, and rows already appended are dropped with it.
      if (auto st = validNetwork(source); !st) return fail(st.error());
    }
    if (smb) row("tcp", kSamba.port, source, kSamba.ruleName);
    if (discovery) {
      for (const DiscoveryPort& p : kDiscoveryPorts) row(p.transport, p.port, source, "discovery");
    }
    if (nfs) row("tcp", kNfs.port, source, kNfs.ruleName);
    if (nfs3) {
      // These rows carry the transport "any" instead of naming tcp or udp.
      for (std::string_view port : kNfs3FirewallPorts) row("any", port, source, kNfs.ruleName);
    }
  }
  return rules;
}

}  // namespace brindle::fileserver
