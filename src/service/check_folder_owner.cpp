// The share folder's own owner, owning group and mode bits in `check`. The
// owner and the owning group hold rights of their own besides the ACL
// entries of the settings, and the setgid and sticky bits decide who owns
// new entries and who may remove them: all are compared with the folder
// share-add makes (mode 2770, owned by root:root).
#include "service/check_areas.h"

#include <sys/stat.h>

#include <cstdio>

#include "store/share_folder.h"

namespace brindle::fileserver {

namespace {

std::string octalMode(mode_t mode) {
  char text[8];
  std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
  return text;
}

}  // namespace

void checkFolderOwners(Findings& f, const fsSettings& s, AccountLookup& accounts) {
  for (const share& sh : s.shares) {
    auto folder = shareFolder(sh.value("PATH"));
    if (!folder) continue;  // the folder check names it
    struct stat st;
    if (::stat(folder->c_str(), &st) != 0) continue;
    const std::string subject = shareSubject(sh.name);
    const std::string where = "folder " + *folder;
    bool same = true;
    if (st.st_uid != 0) {
      same = false;
      f.failed(subject, where + " is owned by " + accounts.userName(st.st_uid) +
                            ", share-add makes it root's: the owner has rights outside the settings");
    }
    if (st.st_gid != 0) {
      same = false;
      f.failed(subject, where + " has the owning group " + accounts.groupName(st.st_gid) +
                            ", share-add gives it root: the group's members have rights outside the settings");
    }
    // A folder shared as it already was need not have the bit, so this is a
    // warning: the creator's own group on new entries matters only where
    // that group has other members.
    if ((st.st_mode & S_ISGID) == 0) {
      same = false;
      f.warned(subject, where + " has mode " + octalMode(st.st_mode) +
                            " without the setgid bit of share-add's 2770: new entries take their creator's group");
    }
    if ((st.st_mode & S_ISVTX) != 0) {
      same = false;
      f.failed(subject, where + " has mode " + octalMode(st.st_mode) +
                            " with the sticky bit, unlike share-add's 2770: writers cannot remove others' entries");
    }
    if (same) f.passed(subject, where + " is root's with the setgid bit, as share-add makes it");
  }
}

}  // namespace brindle::fileserver
