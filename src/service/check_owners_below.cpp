// With `check --deep`: every folder below a share folder whose owner holds,
// through the owner's permission bits, more than the settings give that
// user (a named entry of theirs, else the entries of their groups, else
// what everybody else gets). The folders are met on the share's walk in
// checkFolders; files are left out: their owners made them (or were given
// them) and reach them only through the folders.
#include "service/check_areas.h"

#include "common/utf8.h"

namespace brindle::fileserver {

void checkOwnersBelow(Findings& f, const fsSettings& s, const DeepWalks& walks) {
  for (const share& sh : s.shares) {
    const auto it = walks.find(sh.name);
    if (it == walks.end()) continue;  // not walked: the folder check names why
    const WalkResult& walk = it->second;
    if (walk.overOwned == 0) {
      f.passed(shareSubject(sh.name), "no folder below has an owner holding more than the settings give them");
    } else {
      f.failed(shareSubject(sh.name),
               std::to_string(walk.overOwned) + (walk.overOwned == 1 ? " folder below is" : " folders below are") +
                   " owned by a user whose owner rights exceed the settings: " + joinWords(walk.firstOverOwned, ", ") +
                   (walk.overOwned > walk.firstOverOwned.size() ? ", ..." : ""));
    }
  }
}

}  // namespace brindle::fileserver
