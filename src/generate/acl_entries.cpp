/*
 * Turns a share's READ, WRITE and GUEST values into named grants and permission bits, the READ
 * grants first so that they come out in the order they are set.
 */
#include "generate/acl_entries.h"

#include "common/quote.h"
#include "common/utf8.h"
#include "host/posix_acl.h"
#include "store/patterns.h"

namespace brindle::fileserver {

using acl_perm::kExecute;
using acl_perm::kRead;
using acl_perm::kWrite;

Result<std::vector<AclGrant>> aclGrants(const share& sh) {
  std::vector<AclGrant> out;
  for (const AccessList& list : kAccessLists) {
    for (const std::string& word : splitFields(sh.value(list.key))) {
      // The first bad word, with the READ list checked before WRITE, fails the whole call.
      if (!isValidPrincipal(word)) return fail("invalid principal " + quote(word));
      out.push_back(AclGrant{principal(word), list.write});
    }
  }
  return out;
}

bool hasGuestRead(const share& sh) { return sh.value("GUEST") == "read"; }

// Read is always given: write and exec together give 4|2|1 = 7.
unsigned grantPerms(bool write, bool exec) { return kRead | (write ? kWrite : 0) | (exec ? kExecute : 0); }

unsigned otherPerms(bool guest, bool exec) { return guest ? kRead | (exec ? kExecute : 0) : 0; }

}  // namespace brindle::fileserver
