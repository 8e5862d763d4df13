/*
 * Finds the firewall module under BRINDLE_LIB or the default library directory. When access is
 * limited and no executable module is found there, it warns that the ports stay unfiltered.
 */
#include "service/firewall_module.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>

#include "common/files.h"
#include "common/output.h"
#include "host/paths.h"

namespace brindle::fileserver {

std::string firewallModulePath() {
  const char* lib = std::getenv("BRINDLE_LIB");
  // An empty BRINDLE_LIB counts as unset.
  const std::string dir = lib != nullptr && *lib != '\0' ? lib : paths::kDefaultLibDir;
  return joinPath(dir, paths::kFirewallModule);
}

bool hasFirewallModule() {
  struct stat st;
  // Any one of the owner, group or other execute bits is enough.
  return ::stat(firewallModulePath().c_str(), &st) == 0 && (st.st_mode & 0111) != 0;
}

std::optional<std::string> unfilteredPorts(const fsSettings& s) {
  // ACCESS = any needs no filtering, so no warning is given then.
  if (s.setting("ACCESS") == "any" || hasFirewallModule()) return std::nullopt;
  return "no firewall module (" + firewallModulePath() +
         "): the ports are not filtered; only Samba's hosts allow and each share's NFS clients hold access " +
         s.setting("ACCESS");
}

void warnUnfilteredPorts(const fsSettings& s) {
  if (auto warning = unfilteredPorts(s)) {
    // Flushes standard output first so that the warning comes after what was already printed.
    std::fflush(stdout);
    writeErr("warning: " + *warning + "\n");
  }
}

}  // namespace brindle::fileserver
