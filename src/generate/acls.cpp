#include "generate/acls.h"

#include <sys/stat.h>

#include <vector>

#include "common/process.h"
#include "common/utf8.h"
#include "generate/acl_entries.h"

namespace {

// The named entries of a share: an access and a default entry per principal.
Result<std::vector<std::string>> entries(const share& sh) {
  auto grants = aclGrants(sh);
  if (!grants) return fail(grants.error());
  std::vector<std::string> out;
  for (const AclGrant& g : *grants) {
    const std::string entry = (g.group ? "g:" : "u:") + g.name + ":";
    out.push_back(entry + g.permission);
    out.push_back("d:" + entry + g.defaultPermission);
  }
  return out;
}

}  // namespace

Status applyACLs(const fsSettings& s) {
  ErrorList errors;
  for (const share& sh : s.shares) {
    const std::string& path = sh.value("PATH");
    if (auto st = checkSharePath(path); !st) return st;
    struct stat info;
    if (::stat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) continue;

    auto named = entries(sh);
    if (!named) return fail(named.error());
    std::vector<std::string> list{otherEntry(sh)};
    list.insert(list.end(), named->begin(), named->end());

    errors.add(fsCommand("setfacl", {"-R", "-P", "-b", "--", path}));
    errors.add(fsCommand("setfacl", {"-R", "-P", "-m", joinWords(list, ","), "--", path}));
  }
  return errors.result();
}
