// Reaching the share folders in `check`: every READ and WRITE principal
// passes the folders above its share that no share kept here holds.
#include "service/check_areas.h"
#include "service/reach.h"

namespace brindle::fileserver {

void checkReach(Findings& f, const fsSettings& s, AccountLookup& accounts) {
  for (const share& sh : s.shares) {
    for (const std::string& line : unreachable(s, sh, accounts)) f.failed(shareSubject(sh.name), line);
  }
}

}  // namespace brindle::fileserver
