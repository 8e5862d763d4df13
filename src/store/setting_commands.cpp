#include "store/setting_commands.h"

#include <algorithm>

#include "common/nfs_server.h"
#include "common/paths.h"
#include "common/quote.h"
#include "common/utf8.h"
#include "store/patterns.h"

namespace brindle::fileserver {

namespace {

// Whether `value` may be stored under `key`; the stored form goes to `stored`.
// A setting changed by its own action is refused like an unknown key.
Result<bool> checkSetting(const std::string& key, const std::string& value, std::string& stored) {
  stored = value;
  const GlobalSetting* row = findGlobalSetting(key);
  if (row == nullptr || row->kind == SettingKind::Own) return false;
  if (row->check != nullptr) return row->check(value, stored);
  return offered(row->choices, value);
}

}  // namespace

Status changeSetting(fsSettings& s, const std::vector<std::string>& args, const ApplyStep& apply) {
  if (args.size() != 2) return fail("usage: brindle fileserver setting <key> <value>");
  const std::string key = normaliseKey(args[0]);
  std::string stored;
  auto valid = checkSetting(key, args[1], stored);
  if (!valid) return fail(valid.error());
  if (!*valid) return fail("invalid value for " + args[0]);
  if (key == "NFS_VERSIONS") {
    if (auto st = needNfsServer("setting nfs-versions"); !st) return st;
  }

  s.values.insert_or_assign(key, std::move(stored));
  if (auto st = writeFields(paths::kConfigFile, fsKeys, s.values); !st) return st;
  return apply(s);
}

Status checkProtocols(const std::vector<std::string>& words) {
  for (const std::string& w : words) {
    if (w != "smb" && w != "nfs") return fail("unknown protocol " + quote(w));
  }
  if (std::find(words.begin(), words.end(), "nfs") != words.end()) return needNfsServer("NFS");
  return ok();
}

Status storeProtocols(fsSettings& s, const std::vector<std::string>& words) {
  s.protocols = words;
  s.values.insert_or_assign("PROTOCOLS", fallback(joinWords(words, " "), "none"));
  return writeFields(paths::kConfigFile, fsKeys, s.values);
}

}  // namespace brindle::fileserver
