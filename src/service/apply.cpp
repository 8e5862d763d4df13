#include "service/apply.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>

#include "common/files.h"
#include "common/local_networks.h"
#include "common/output.h"
#include "common/paths.h"
#include "common/process.h"
#include "common/quote.h"
#include "common/utf8.h"
#include "generate/acls.h"
#include "generate/apple_clients.h"
#include "generate/firewall.h"
#include "generate/smb_conf_includes.h"
#include "generate/nfs.h"
#include "generate/samba.h"
#include "service/discovery_units.h"
#include "service/samba_modules.h"
#include "service/units.h"

namespace brindle::fileserver {

namespace {

// The product's firewall module under BRINDLE_LIB (unset or empty: the
// default library directory).
std::string firewallModulePath() {
  const char* lib = std::getenv("BRINDLE_LIB");
  const std::string dir = lib != nullptr && *lib != '\0' ? lib : paths::kDefaultLibDir;
  return joinPath(dir, paths::kFirewallModule);
}

// Hands the rules file to the firewall module when it is installed. Its
// failure is only reported on standard error: the shares still work.
void runFirewallModule() {
  const std::string module = firewallModulePath();
  struct stat st;
  if (::stat(module.c_str(), &st) != 0 || (st.st_mode & 0111) == 0) return;
  if (auto s = fsCommand(module, {"apply-modules"}); !s) {
    std::fflush(stdout);
    writeErr(s.error().message() + "\n");
  }
}

// smbcontrol first; when it fails, systemctl's reload decides alone.
Status reloadSamba() {
  if (fsCommand("smbcontrol", {"smbd", "reload-config"})) return ok();
  return fsCommand("systemctl", {"reload", "smbd"});
}

}  // namespace

Status writeServiceFiles(const fsSettings& s) {
  // Every text is generated before the first file is touched.
  auto smb = samba(s);
  if (!smb) return fail(smb.error());
  auto exports = nfs(s);
  if (!exports) return fail(exports.error());
  std::vector<std::string> local;
  if (s.setting("ACCESS") == "local") {
    auto networks = getLocalNetworks();
    if (!networks) return fail(networks.error());
    local = std::move(*networks);
  }
  auto rules = firewall(s, local);
  if (!rules) return fail(rules.error());
  // testparm accepts a share whose module is missing; smbd then refuses it.
  if (smb->recycle && s.hasProtocol("smb")) {
    if (auto st = checkRecycleModule(); !st) return st;
  }
  if (smb->apple && s.hasProtocol("smb")) {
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
  if (auto st = writeServiceFiles(s); !st) return st;
  if (auto st = fsCommand("testparm", {"-s", paths::kSmbConf}); !st) return st;
  if (auto st = applyACLs(s, pass); !st) return st;
  runFirewallModule();
  warnMissingDiscovery(s);

  ErrorList errors;
  if (s.hasProtocol("smb") && systemd("smbd", "is-active")) errors.add(reloadSamba());
  if (s.hasProtocol("nfs") && systemd("nfs-server", "is-active")) errors.add(fsCommand("exportfs", {"-ra"}));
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
  }

  const std::vector<std::string> wanted = units(s);
  ErrorList errors;
  for (const char* unit : {"smbd", "nfs-server", "nmbd"}) {
    const bool want = std::find(wanted.begin(), wanted.end(), unit) != wanted.end();
    if (action == "enable") {
      errors.add(fsCommand("systemctl", {want ? "enable" : "disable", "--now", "--quiet", unit}));
    } else if (action == "disable") {
      errors.add(fsCommand("systemctl", {"disable", "--now", "--quiet", unit}));
    } else if (want && action != "apply") {
      errors.add(fsCommand("systemctl", {std::string(action), unit}));
    }
  }
  discoveryAction(s, action, errors);
  if ((action == "start" || action == "enable") && s.hasProtocol("nfs")) {
    errors.add(fsCommand("exportfs", {"-ra"}));
  }
  return errors.result();
}

}  // namespace brindle::fileserver
