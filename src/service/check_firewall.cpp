// The firewall rules file in `check`.
#include "service/check_areas.h"

#include "generate/firewall.h"
#include "host/local_networks.h"
#include "host/paths.h"
#include "service/firewall_module.h"

namespace brindle::fileserver {

// Only an ACCESS of "local" needs the host's networks; any other value passes an empty list to
// firewall().
void checkFirewall(Findings& f, const fsSettings& s) {
  std::vector<std::string> local;
  if (s.setting("ACCESS") == "local") {
    auto networks = getLocalNetworks();
    if (!networks) {
      f.failed("firewall", "local networks: " + networks.error().message());
      return;
    }
    local = std::move(*networks);
  }
  // If generation fails, the function returns before the content check, so no partial text is
  // compared with the rules file.
  auto rules = firewall(s, local);
  if (!rules) {
    f.failed("firewall", "the settings do not generate: " + rules.error().message());
    return;
  }
  checkFileContent(f, paths::kFirewallRules, *rules);
  // The port warning is added whatever the content comparison found.
  if (auto warning = unfilteredPorts(s)) f.warned("firewall", *warning);
}

}  // namespace brindle::fileserver
