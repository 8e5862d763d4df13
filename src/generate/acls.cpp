#include "generate/acls.h"

#include <sys/stat.h>

#include <vector>

#include "common/process.h"
#include "common/quote.h"
#include "common/utf8.h"
#include "generate/principals.h"

namespace {

struct Access {
  std::string_view key;
  std::string_view permission;
  std::string_view defaultPermission;
};

// Access entries use X (search on folders only); default entries use x, so
// that folders created later can be entered.
constexpr Access kAccess[] = {{"READ", "rX", "rx"}, {"WRITE", "rwX", "rwx"}};

// The named entries of a share: an access and a default entry per principal.
Result<std::vector<std::string>> entries(const share& sh) {
  std::vector<std::string> out;
  for (const Access& row : kAccess) {
    for (const std::string& word : splitFields(sh.value(row.key))) {
      if (!validPrincipal(word)) return fail("invalid principal " + quote(word));
      const bool group = word.starts_with('@');
      const std::string entry = (group ? "g:" : "u:") + word.substr(group ? 1 : 0) + ":";
      out.push_back(entry + std::string(row.permission));
      out.push_back("d:" + entry + std::string(row.defaultPermission));
    }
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
    std::vector<std::string> list{sh.value("GUEST") == "read" ? "o::rX" : "o::---"};
    list.insert(list.end(), named->begin(), named->end());

    errors.add(fsCommand("setfacl", {"-R", "-P", "-b", "--", path}));
    errors.add(fsCommand("setfacl", {"-R", "-P", "-m", joinWords(list, ","), "--", path}));
  }
  return errors.result();
}
