#include "store/setting_commands.h"

#include <algorithm>

#include "common/network.h"
#include "common/paths.h"
#include "common/process.h"
#include "common/quote.h"
#include "common/utf8.h"
#include "service/apply.h"
#include "service/units.h"
#include "store/patterns.h"

namespace {

// The access value: "local", "any", or networks and addresses. The first
// word that is neither ends the check with its own message.
Result<bool> validAccess(const std::string& value) {
  if (value != "local" && value != "any") {
    for (const std::string& word : splitFields(value)) {
      if (!validNetwork(word)) return fail("invalid access network " + quote(word));
    }
  }
  return !trimSpace(value).empty();
}

// Whether `value` may be stored under `key`; the stored form goes to `stored`.
Result<bool> checkSetting(const std::string& key, const std::string& value, std::string& stored) {
  stored = value;
  if (key == "WORKGROUP") {
    stored = asciiUpper(value);
    return netBIOS(value);
  }
  if (key == "SERVER_NAME") {
    if (value.size() > kMaxServerName) {
      return fail("server name " + quote(value) + " is longer than 15 characters, the limit of a NetBIOS name");
    }
    return serverName(value);
  }
  if (key == "SMB_MIN") return value == "SMB2" || value == "SMB3";
  if (key == "NFS_VERSIONS") return value == "4" || value == "3,4";
  if (key == "RECYCLE") return value == "yes" || value == "no";
  if (key == "ACCESS") return validAccess(value);
  return false;
}

}  // namespace

Status changeSetting(fsSettings& s, const std::vector<std::string>& args) {
  if (args.size() != 2) return fail("usage: brindle fileserver setting <key> <value>");
  const std::string key = normaliseKey(args[0]);
  std::string stored;
  auto valid = checkSetting(key, args[1], stored);
  if (!valid) return fail(valid.error());
  if (!*valid) return fail("invalid value for " + args[0]);

  s.values.insert_or_assign(key, std::move(stored));
  if (auto st = writeFields(paths::kConfigFile, fsKeys, s.values); !st) return st;
  if (auto st = apply(s); !st) return st;
  // The NFS daemon reads its versions only when it starts.
  if (key == "NFS_VERSIONS" && systemd("nfs-server", "is-active")) {
    return fsCommand("systemctl", {"restart", "nfs-server"});
  }
  return ok();
}

Status setProtocols(fsSettings& s, const std::vector<std::string>& words) {
  for (const std::string& w : words) {
    if (w != "smb" && w != "nfs") return fail("unknown protocol " + quote(w));
  }
  // The services' situation before the change decides what follows it.
  const ServiceState before = state(s);
  s.protocols = words;
  s.values.insert_or_assign("PROTOCOLS", fallback(joinWords(words, " "), "none"));
  if (auto st = writeFields(paths::kConfigFile, fsKeys, s.values); !st) return st;

  if (before.boot == "enabled") return service(s, "enable");
  if (auto st = apply(s); !st) return st;
  if (before.run != "running") return ok();
  const std::vector<std::string> wanted = units(s);
  for (const char* unit : {"smbd", "nfs-server"}) {
    const bool want = std::find(wanted.begin(), wanted.end(), unit) != wanted.end();
    if (auto st = fsCommand("systemctl", {want ? "start" : "stop", unit}); !st) return st;
  }
  return ok();
}
