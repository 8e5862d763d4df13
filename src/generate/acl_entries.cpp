#include "generate/acl_entries.h"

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

}  // namespace

Result<std::vector<AclGrant>> aclGrants(const share& sh) {
  std::vector<AclGrant> out;
  for (const Access& row : kAccess) {
    for (const std::string& word : splitFields(sh.value(row.key))) {
      if (!validPrincipal(word)) return fail("invalid principal " + quote(word));
      const bool group = word.starts_with('@');
      out.push_back(AclGrant{group, word.substr(group ? 1 : 0), std::string(row.permission),
                             std::string(row.defaultPermission), row.key == "WRITE"});
    }
  }
  return out;
}

std::string otherEntry(const share& sh) { return sh.value("GUEST") == "read" ? "o::rX" : "o::---"; }
