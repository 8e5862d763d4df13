#include "dispatch/module.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "accounts/account_commands.h"
#include "accounts/listings.h"
#include "common/atomic_write.h"
#include "common/files.h"
#include "common/paths.h"
#include "common/output.h"
#include "common/quote.h"
#include "dispatch/lock.h"
#include "dispatch/reports.h"
#include "dispatch/usage.h"
#include "service/apply.h"
#include "service/connections.h"
#include "store/setting_commands.h"
#include "store/settings.h"
#include "store/share_commands.h"
#include "terminal/dialog.h"

namespace {

bool readOnly(std::string_view action, const std::vector<std::string>& rest) {
  static constexpr std::string_view words[] = {"status", "state",  "settings", "toggles",     "setting-choices",
                                               "shares", "users",  "groups",   "connections", "dialog"};
  for (std::string_view w : words) {
    if (action == w) return true;
  }
  return action == "share" && !(rest.size() >= 2 && rest[1] == "set");
}

bool accountAction(std::string_view a) {
  return a == "user-add" || a == "user-enable" || a == "user-passwd" || a == "user-remove" || a == "group-add" ||
         a == "group-remove" || a == "group-member";
}

bool serviceAction(std::string_view a) {
  return a == "start" || a == "stop" || a == "enable" || a == "disable" || a == "restart" || a == "apply";
}

void printToggles(const fsSettings& s) {
  writeOut(std::string("smb\tSamba (445)\t") + (s.hasProtocol("smb") ? "on" : "off") + "\n");
  writeOut(std::string("nfs\tNFS (2049)\t") + (s.hasProtocol("nfs") ? "on" : "off") + "\n");
}

Status settingChoices(const fsSettings& s, const std::string& id) {
  for (const fsOption& o : fsOptions) {
    if (o.id != id) continue;
    if (!o.choices.empty()) {
      writeOut(std::string(o.choices) + "\n");
    } else {
      writeOut(s.setting(o.key) + "\tthe host name\n");
    }
    return ok();
  }
  return fail("unknown setting " + quote(id));
}

// The folders that changing actions write into, smb.conf's own folder as
// well when it is a link to elsewhere.
std::vector<std::string> writtenFolders() {
  std::vector<std::string> dirs;
  for (const char* file : {paths::kConfigFile, paths::kSambaGlobal, paths::kExports, paths::kNfsConf,
                           paths::kFirewallRules}) {
    dirs.push_back(dirName(file));
  }
  dirs.push_back(paths::kShareDir);
  char resolved[PATH_MAX];
  if (::realpath(paths::kSmbConf, resolved) != nullptr && dirName(resolved) != dirName(paths::kSmbConf)) {
    dirs.push_back(dirName(resolved));
  }
  return dirs;
}

}  // namespace

Status fileserverModule(const std::vector<std::string>& args) {
  const std::string action = args.empty() ? "status" : args[0];
  const std::string arg = args.size() > 1 ? args[1] : "";
  const std::vector<std::string> rest(args.empty() ? args.end() : args.begin() + 1, args.end());

  if (action == "help" || action == "-h" || action == "--help") {
    writeOut(kUsage);
    return ok();
  }
  if (action == "lists") {
    writeOut("protocols\tProtocols (Samba, NFS)\n");
    return ok();
  }
  if (action == "options") {
    writeOut("fileserver\tSamba and NFS file server\n");
    return ok();
  }

  std::optional<ModuleLock> lock;
  if (!readOnly(action, rest)) {
    auto taken = fsLock();
    if (!taken) return fail(taken.error());
    lock = std::move(*taken);
    // Temporary files of runs that were killed before they could remove them.
    if (auto s = removeStaleTemporaries(writtenFolders()); !s) return s;
  }

  auto loaded = loadFS();
  if (!loaded) return fail(loaded.error());
  fsSettings& s = *loaded;

  if (action == "status") {
    printStatus(s);
  } else if (action == "state") {
    printState(s);
  } else if (action == "settings") {
    printSettings(s, false);
  } else if (action == "toggles" || action == "set") {
    if (arg != "protocols") return fail("expected protocols");
    if (action == "set") return setProtocols(s, std::vector<std::string>(rest.begin() + 1, rest.end()));
    printToggles(s);
  } else if (action == "setting-choices") {
    return settingChoices(s, arg);
  } else if (action == "shares") {
    listShares(s);
  } else if (action == "share" || action == "share-add" || action == "share-remove") {
    return changeShare(s, action, rest);
  } else if (action == "setting") {
    return changeSetting(s, rest);
  } else if (serviceAction(action)) {
    return service(s, action);
  } else if (action == "users") {
    printUsers(s);
  } else if (action == "groups") {
    printGroups();
  } else if (accountAction(action)) {
    return changeAccount(s, action, rest);
  } else if (action == "connections") {
    printConnections(s);
  } else if (action == "dialog") {
    return dialog(s, arg, [](const std::vector<std::string>& words) {
      std::fflush(stdout);
      return fileserverModule(words);
    });
  } else {
    return fail("unknown action " + quote(action) + "; see brindle fileserver help");
  }
  return ok();
}
