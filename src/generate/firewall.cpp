#include "generate/firewall.h"

#include <vector>

#include "common/network.h"
#include "common/utf8.h"
#include "generate/discovery.h"
#include "generate/generated_header.h"

namespace brindle::fileserver {

Result<std::string> firewall(const fsSettings& s, const std::vector<std::string>& localNetworks) {
  std::string rules(kGeneratedHeader);

  std::vector<std::string> sources;
  const std::string access = s.setting("ACCESS");
  if (access == "local") {
    sources = localNetworks;
  } else {
    sources = splitFields(access);
  }

  const bool smb = s.hasProtocol("smb") && !s.shares.empty();
  const bool discovery = discoveryOn(s);
  const bool nfs = s.hasProtocol("nfs");
  const bool nfs3 = nfs && s.setting("NFS_VERSIONS") == "3,4";
  for (const std::string& source : sources) {
    if (source != "any") {
      if (auto st = validNetwork(source); !st) return fail(st.error());
    }
    if (smb) rules += "allow\ttcp\t445\tany\t" + source + "\tsamba\n";
    if (discovery) {
      for (const DiscoveryPort& p : kDiscoveryPorts) {
        rules.append("allow\t").append(p.transport).append("\t").append(p.port).append("\tany\t").append(source);
        rules.append("\tdiscovery\n");
      }
    }
    if (nfs) rules += "allow\ttcp\t2049\tany\t" + source + "\tnfs\n";
    if (nfs3) {
      for (std::string_view port : {"111", "20048", "32765:32768"}) {
        rules.append("allow\tany\t").append(port).append("\tany\t").append(source).append("\tnfs\n");
      }
    }
  }
  return rules;
}

}  // namespace brindle::fileserver
