/*
 * Checks a typed global setting or a protocol list and writes the accepted form to the main
 * configuration file. changeSetting normalises the key, has checkSetting accept or refuse the
 * value through the row's check or its offered choices, writes the file, and only then calls the
 * apply step. storeProtocols does no checking of its own.
 */
#include "store/setting_commands.h"

#include <algorithm>

#include "common/quote.h"
#include "common/utf8.h"
#include "host/nfs_server.h"
#include "host/paths.h"
#include "store/patterns.h"
#include "store/protocol_table.h"

namespace brindle::fileserver {

namespace {

// The form of `value` stored under `key`, or its refusal; `typed` is the key
// as given. A setting changed by its own action is refused like an unknown key.
Result<std::string> checkSetting(const std::string& key, const std::string& value, std::string_view typed) {
  const GlobalSetting* row = findGlobalSetting(key);
  // Own rows such as PROTOCOLS get the same refusal as an unknown key, and the message keeps the
  // key as typed, so "Work-Group" stays "Work-Group".
  if (row == nullptr || row->kind == SettingKind::Own) return fail(invalidValue(typed));
  // The check's result is what gets stored, such as an upper-cased workgroup; for ACCESS it takes
  // the place of the choice test.
  if (row->check != nullptr) return row->check(value, typed);
  // The comparison is exact, so "smb3" is refused although "SMB3" is offered.
  if (!isOffered(row->choices, value)) return fail(invalidValue(typed));
  return value;
}

}  // namespace

Status changeSetting(fsSettings& s, const std::vector<std::string>& args, const ApplyStep& apply) {
  if (args.size() != 2) return fail("usage: brindle fileserver setting <key> <value>");
  const std::string key = normaliseKey(args[0]);
  auto stored = checkSetting(key, args[1], args[0]);
  if (!stored) return fail(stored.error());
  if (key == "NFS_VERSIONS") {
    // This runs only after the value is accepted, so a bad value is reported as such even without
    // the NFS server.
    if (auto st = needNfsServer("setting nfs-versions"); !st) return st;
  }

  s.values.insert_or_assign(key, std::move(*stored));
  // The file is written before apply runs, so apply never acts on a value that did not reach the
  // file.
  if (auto st = writeFields(paths::kConfigFile, fsKeys, s.values); !st) return st;
  return apply(s);
}

Status checkProtocols(const std::vector<std::string>& words) {
  for (const std::string& w : words) {
    if (findProtocol(w) == nullptr) return fail("unknown protocol " + quote(w));
  }
  if (std::find(words.begin(), words.end(), "nfs") != words.end()) return needNfsServer("NFS");
  return ok();
}

Status storeProtocols(fsSettings& s, const std::vector<std::string>& words) {
  s.protocols = words;
  // An empty list is stored as "none", because an empty PROTOCOLS loads as the default of both.
  s.values.insert_or_assign("PROTOCOLS", fallback(joinWords(words, " "), "none"));
  return writeFields(paths::kConfigFile, fsKeys, s.values);
}

}  // namespace brindle::fileserver
