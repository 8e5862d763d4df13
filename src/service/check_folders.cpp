// The share folders in `check`: each folder's ACL, and with --deep every
// file below it.
#include "service/check_areas.h"

#include <unistd.h>

#include <set>

#include "common/utf8.h"
#include "generate/acl_entries.h"
#include "host/principal.h"
#include "service/check_disk.h"
#include "service/share_trees.h"
#include "store/share_folder.h"

namespace brindle::fileserver {

void checkFolders(Findings& f, const fsSettings& s, bool deepAsked, AccountLookup& accounts, DeepWalks& walks) {
  // All share folders are gathered first, so each share's walk can skip the folders of the other
  // shares.
  std::set<std::string> folders;
  for (const share& sh : s.shares) {
    if (auto folder = shareFolder(sh.value("PATH"))) folders.insert(*folder);
  }
  // trees.traverse is indexed by share position, which is why the loop below runs by index and not
  // over the shares directly.
  const ShareTrees trees = shareTrees(s, accounts);
  for (size_t i = 0; i < s.shares.size(); ++i) {
    const share& sh = s.shares[i];
    const std::string subject = shareSubject(sh.name);
    const std::string& path = sh.value("PATH");
    auto folder = shareFolder(path);
    if (!folder) {
      f.failed(subject, folder.error().message());
      continue;
    }
    auto expected = expectedAcl(sh, accounts);
    if (!expected) {
      f.failed(subject, expected.error().message());
      continue;
    }
    // The traverse entries from shareTrees replace whatever traverse map expectedAcl returned.
    // They reach the folder comparison and the walk through this ExpectedAcl.
    expected->traverse = trees.traverse[i];
    f.passed(subject, "folder " + path + " exists");

    const std::vector<std::string> diffs = aclDifferences(*folder, true, *expected, accounts);
    for (const std::string& d : diffs) f.failed(subject, "ACL of " + *folder + ": " + d);
    if (diffs.empty()) f.passed(subject, "ACL of " + *folder + " holds exactly the entries of the settings");

    // This share's own folder is also in the set. Erasing it keeps the walk from skipping its own
    // root, while nested shares stay skipped because each is checked on its own pass.
    std::set<std::string> skip = folders;
    skip.erase(*folder);
    const bool guest = hasGuestRead(sh);
    // Without root, folders closed to this user would be skipped unseen.
    const bool deep = deepAsked && ::geteuid() == 0;
    if (deepAsked && !deep) f.warned(subject, "files below: unknown: needs root");
    // With neither a deep walk nor a guest share there is nothing to walk. A guest share without a
    // deep walk still gets a one-level walk, which only tests what others can read at its top.
    if (!deep && !guest) continue;
    // compare is on only for a deep walk. The depth is unlimited when deep and one level
    // otherwise.
    WalkResult walk = walkShare(*folder, skip, *expected, deep, deep ? SIZE_MAX : 1, accounts,
                                      "checking " + sh.name);
    // Unreadable parts fail even on the shallow guest walk. When more parts failed than errors
    // were kept, "; ..." marks the rest.
    if (walk.unreadable > 0) {
      f.failed(subject, "could not read " + std::to_string(walk.unreadable) +
                            (walk.unreadable == 1 ? " part" : " parts") + " below: " +
                            joinWords(walk.firstUnreadable, "; ") +
                            (walk.unreadable > walk.firstUnreadable.size() ? "; ..." : ""));
    }
    if (deep) {
      // A pass needs no unreadable parts as well as no differences. With unreadable parts and no
      // differences, the failure above stands alone.
      if (walk.differing == 0 && walk.unreadable == 0) {
        f.passed(subject, "all " + std::to_string(walk.files) + " files below hold the entries of the settings");
      } else if (walk.differing > 0) {
        f.failed(subject, std::to_string(walk.differing) + " of " + std::to_string(walk.files) +
                            " files below differ from the settings: " + joinWords(walk.firstDiffering, ", ") +
                            (walk.differing > walk.firstDiffering.size() ? ", ..." : ""));
      }
    }
    if (guest && walk.closedToOthers > 0) {
      f.warned(subject, "guest share, but guests cannot read " + std::to_string(walk.closedToOthers) +
                          (deep ? " files or folders below" : " of the entries at its top") + ": " + joinWords(walk.firstClosed, ", ") +
                          (walk.closedToOthers > walk.firstClosed.size() ? ", ..." : ""));
    }
    // Only deep walks are kept for later checks such as checkOwnersBelow. A shallow guest walk
    // compared no entries.
    if (deep) walks.emplace(sh.name, std::move(walk));
  }
}

}  // namespace brindle::fileserver
