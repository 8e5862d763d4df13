#include "service/apply.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>

#include "common/files.h"
#include "common/output.h"
#include "common/process.h"
#include "common/quote.h"
#include "common/utf8.h"
#include "generate/access_sources.h"
#include "generate/acls.h"
#include "generate/apple_clients.h"
#include "generate/firewall.h"
#include "generate/nfs.h"
#include "generate/samba.h"
#include "generate/smb_conf_includes.h"
#include "host/nfs_server.h"
#include "host/paths.h"
#include "service/discovery_units.h"
#include "service/firewall_module.h"
#include "service/samba_modules.h"
#include "service/started_units.h"
#include "service/systemctl.h"
#include "service/units.h"
#include "store/protocol_table.h"

namespace brindle::fileserver {

namespace {

// Hands the rules file to the firewall module when it is installed. Its
// failure is only reported on standard error: the shares still work.
void runFirewallModule() {
  if (!hasFirewallModule()) return;
  if (auto s = fsCommand(firewallModulePath(), {"apply-modules"}); !s) {
    std::fflush(stdout);
    writeErr(s.error().message() + "\n");
  }
}

// smbcontrol first; when it fails, systemctl's reload decides alone.
Status reloadSamba() {
  if (fsCommand("smbcontrol", {std::string(kSamba.unit), "reload-config"})) return ok();
  return systemctl({"reload"}, std::string(kSamba.unit));
}

}  // namespace

Status writeServiceFiles(const fsSettings& s) {
  // Every text is generated before the first file is touched.
  auto local = accessLocalNetworks(s);
  if (!local) return fail(local.error());
  auto smb = samba(s, *local);
  if (!smb) return fail(smb.error());
  auto exports = nfs(s);
  if (!exports) return fail(exports.error());
  auto rules = firewall(s, *local);
  if (!rules) return fail(rules.error());
  // testparm accepts a share whose module is missing; smbd then refuses it.
  if (smb->recycle && s.hasProtocol(kSamba.word)) {
    if (auto st = checkRecycleModule(); !st) return st;
  }
  if (smb->apple && s.hasProtocol(kSamba.word)) {
    if (auto st = checkVfsModules(splitFields(kAppleModules)); !st) return st;
  }

  const std::pair<const char*, const std::string*> files[] = {
      {paths::kSambaGlobal, &smb->global},   {paths::kSambaShares, &smb->shares}, {paths::kExports, &exports->exports},
      {paths::kNfsConf, &exports->daemon},   {paths::kFirewallRules, &*rules},
  };
  for (const auto& [path, text] : files) {
    if (auto st = writeGenerated(path, *text); !st) return st;
  }
  return updateIncludes(paths::kSmbConf, paths::kSambaGlobal, paths::kSambaShares);
}

Status apply(const fsSettings& s, AclPass pass) {
  // NFS switched on in the settings cannot be served without the server.
  if (s.hasProtocol("nfs")) {
    if (auto st = needNfsServer("NFS (set protocols)"); !st) return st;
  }
  if (auto st = writeServiceFiles(s); !st) return st;
  if (auto st = fsCommand("testparm", {"-s", paths::kSmbConf}); !st) return st;
  if (auto st = applyACLs(s, pass); !st) return st;
  runFirewallModule();
  warnMissingDiscovery(s);

  ErrorList errors;
  if (s.hasProtocol(kSamba.word) && systemd(std::string(kSamba.unit), "is-active")) {
    errors.add(reloadSamba());
  }
  if (s.hasProtocol(kNfs.word) && systemd(std::string(kNfs.unit), "is-active")) {
    errors.add(fsCommand("exportfs", {"-ra"}));
  }
  return errors.result();
}

Status service(const fsSettings& s, std::string_view action) {
  const bool known = action == "start" || action == "stop" || action == "restart" || action == "apply" ||
                     action == "enable" || action == "disable";
  if (!known) return fail("unknown service action " + quote(action));
  if (action == "start" || action == "enable" || action == "restart" || action == "apply") {
    // An administrator's apply or restart repairs every share folder in full,
    // hand-made changes included.
    const bool repair = action == "restart" || action == "apply";
    if (auto st = apply(s, repair ? AclPass::all : AclPass::changed); !st) return st;
    if (action == "apply") warnUnfilteredPorts(s);
  }

  const std::vector<std::string> wanted = units(s);
  ErrorList errors;
  std::vector<std::string> all;
  for (const Protocol& p : kProtocols) all.emplace_back(p.unit);
  all.insert(all.end(), kCompanionUnits.begin(), kCompanionUnits.end());
  for (const std::string& unit : all) {
    const bool want = std::find(wanted.begin(), wanted.end(), unit) != wanted.end();
    if (!want && isUninstalledUnit(unit)) continue;
    // No --quiet: on failure systemctl's own words are the only reason given.
    Status done = ok();
    bool started = false;
    if (action == "enable") {
      done = systemctl({want ? "enable" : "disable", "--now"}, unit);
      started = want;
    } else if (action == "disable") {
      done = systemctl({"disable", "--now"}, unit);
    } else if (want && action != "apply") {
      done = systemctl({std::string(action)}, unit);
      started = action != "stop";
    } else {
      continue;
    }
    errors.add(done);
    // A unit this module started and that is not active later has died.
    if (done) errors.add(noteStarted(unit, started));
  }
  discoveryAction(s, action, errors);
  if ((action == "start" || action == "enable") && s.hasProtocol(kNfs.word)) {
    errors.add(fsCommand("exportfs", {"-ra"}));
  }
  return errors.result();
}

}  // namespace brindle::fileserver
