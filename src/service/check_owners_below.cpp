// With `check --deep`: every folder below a share folder whose owner holds,
// through the owner's permission bits, more than the settings give that
// user (a named entry of theirs, else the entries of their groups, else
// what everybody else gets). Files are left out: their owners made them
// (or were given them) and reach them only through the folders.
#include "service/check_areas.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <set>

#include "common/utf8.h"
#include "host/posix_acl.h"
#include "service/check_disk.h"
#include "store/share_folder.h"

namespace brindle::fileserver {

namespace {

class OwnerWalk {
 public:
  OwnerWalk(const ExpectedAcl& expected, const std::set<std::string>& skip, AccountLookup& accounts)
      : expected_(expected), skip_(skip), accounts_(accounts) {}

  void walk(int dirFd, const std::string& path) {
    DIR* dir = ::fdopendir(dirFd);
    if (dir == nullptr) {
      ::close(dirFd);
      return;
    }
    while (const dirent* e = ::readdir(dir)) {
      const std::string name = e->d_name;
      if (name == "." || name == "..") continue;
      const std::string child = path + "/" + name;
      struct stat st;
      if (::fstatat(::dirfd(dir), e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || S_ISLNK(st.st_mode)) continue;
      if (!S_ISDIR(st.st_mode) || skip_.contains(child)) continue;
      compare(child, st);
      const int fd = ::openat(::dirfd(dir), e->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      if (fd >= 0) walk(fd, child);
    }
    ::closedir(dir);
  }

  size_t count = 0;
  std::vector<std::string> first;

 private:
  unsigned granted(uid_t uid) {
    if (auto it = expected_.users.find(uid); it != expected_.users.end()) return it->second;
    auto known = grants_.find(uid);
    if (known != grants_.end()) return known->second;
    unsigned perms = 0;
    bool inGroup = false;
    if (auto user = accounts_.user(std::to_string(uid))) {
      for (gid_t gid : accounts_.groupIds(*user)) {
        if (auto it = expected_.groups.find(gid); it != expected_.groups.end()) {
          perms |= it->second;
          inGroup = true;
        }
      }
    }
    return grants_[uid] = inGroup ? perms : expected_.other;
  }

  void compare(const std::string& path, const struct stat& st) {
    if (st.st_uid == 0) return;
    const unsigned owner = (st.st_mode >> 6) & 7u;
    const unsigned allowed = granted(st.st_uid) & 7u;
    if ((owner & ~allowed) == 0) return;
    ++count;
    if (first.size() < kFirstPaths) {
      first.push_back(path + " (" + accounts_.userName(st.st_uid) + ": " + permText(owner) + ", the settings give " +
                      permText(allowed) + ")");
    }
  }

  const ExpectedAcl& expected_;
  const std::set<std::string>& skip_;
  AccountLookup& accounts_;
  std::map<uid_t, unsigned> grants_;
};

}  // namespace

void checkOwnersBelow(Findings& f, const fsSettings& s, bool deep, AccountLookup& accounts) {
  if (!deep) return;
  std::set<std::string> folders;
  for (const share& sh : s.shares) {
    if (auto folder = shareFolder(sh.value("PATH"))) folders.insert(*folder);
  }
  for (const share& sh : s.shares) {
    auto folder = shareFolder(sh.value("PATH"));
    auto expected = expectedAcl(sh, accounts);
    if (!folder || !expected) continue;  // the folder check names it
    std::set<std::string> skip = folders;
    skip.erase(*folder);
    OwnerWalk walk(*expected, skip, accounts);
    const int fd = ::open(folder->c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) continue;
    walk.walk(fd, *folder);
    if (walk.count == 0) {
      f.passed(shareSubject(sh.name), "no folder below has an owner holding more than the settings give them");
    } else {
      f.failed(shareSubject(sh.name),
               std::to_string(walk.count) + (walk.count == 1 ? " folder below is" : " folders below are") +
                   " owned by a user whose owner rights exceed the settings: " + joinWords(walk.first, ", ") +
                   (walk.count > walk.first.size() ? ", ..." : ""));
    }
  }
}

}  // namespace brindle::fileserver
