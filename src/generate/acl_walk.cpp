#include "generate/acl_walk.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <cerrno>
#include <memory>
#include <optional>
#include <utility>

#include "common/fd.h"
#include "common/tree_walk.h"
#include "generate/acl_entries.h"
#include "host/posix_acl.h"

namespace brindle::fileserver {

namespace {

using acl_perm::kExecute;
using Tag = AclEntry::Tag;
using Entries = std::vector<AclEntry>;

// Where an entry's ACLs are read and written: an open descriptor (a folder),
// or the /proc path of an O_PATH descriptor, which the xattr calls follow to
// exactly that inode.
struct Target {
  int fd = -1;
  const char* proc = nullptr;

  ssize_t get(const char* name, std::string& buf) const { return getAclXattr(fd, proc, true, name, buf); }
  int set(const char* name, const std::string& raw) const {
    return fd >= 0 ? ::fsetxattr(fd, name, raw.data(), raw.size(), 0) : ::setxattr(proc, name, raw.data(), raw.size(), 0);
  }
  int remove(const char* name) const { return fd >= 0 ? ::fremovexattr(fd, name) : ::removexattr(proc, name); }
  int chmod(mode_t mode) const { return fd >= 0 ? ::fchmod(fd, mode) : ::chmod(proc, mode); }
};

bool isNone(int err) { return err == ENODATA || err == ENOTSUP; }

// One walker thread's work: the entries it meets get the tree's ACL.
// Folders with traverse entries, by device and inode: the walk builds no
// paths but for messages.
using Traverse = std::map<std::pair<dev_t, ino_t>, std::vector<NamedEntry>>;

class AclSetter : public TreeVisitor {
 public:
  AclSetter(const Entries& named, bool guest, const Traverse& traverse)
      : named_(named), guest_(guest), traverse_(traverse), buf_(4 + 8 * 64, '\0') {}

  bool visitFolder(const TreeEntry& e) override {
    const Target target{e.fd, nullptr};
    if (auto err = set(target, *e.st, e)) note(e.path(), std::move(*err));
    return true;
  }

  void visitEntry(const TreeEntry& e) override {
    // The ACL as it is, read through the folder without opening the entry
    // and without following a link in its place.
    const ssize_t n = getAclXattr(e.dirFd, e.name, false, kAccessAclXattr, buf_);
    if (n >= 0 && parseAclXattr(std::string_view(buf_.data(), static_cast<size_t>(n)), current_)) {
      if (!isDifferent(current_)) return;
    } else if (n < 0 && errno == ENOENT) {
      return;  // removed meanwhile
    } else if (n < 0 && isNone(errno)) {
      struct stat st;
      if (::fstatat(e.dirFd, e.name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno != ENOENT) failed(e, "stat ", errno);
        return;
      }
      if (S_ISLNK(st.st_mode)) return;
      current_ = aclFromMode(st.st_mode);
      if (!isDifferent(current_)) return;
    }
    // It differs (or could not be read so): open the entry itself and decide
    // again on what it holds, so that the ACL written fits the inode it is
    // written to.
    Fd fd(::openat(e.dirFd, e.name, O_PATH | O_NOFOLLOW | O_CLOEXEC));
    if (!fd) {
      if (errno != ENOENT) failed(e, "open ", errno);
      return;
    }
    struct stat st;
    if (::fstat(fd.get(), &st) != 0) return failed(e, "stat ", errno);
    if (S_ISLNK(st.st_mode)) return;
    const std::string proc = procFdPath(fd.get());
    if (auto err = set(Target{-1, proc.c_str()}, st, e)) note(e.path(), std::move(*err));
  }

  void failure(const std::string& path, Error e) override { note(path, std::move(e)); }

  // The failures of several walkers as one error, naming the failure on the
  // first path in sorted order so that it does not depend on the threads.
  static Status outcome(const std::vector<std::unique_ptr<AclSetter>>& setters, const std::string& root) {
    const AclSetter* first = nullptr;
    long failures = 0;
    for (const auto& s : setters) {
      failures += s->failures_;
      if (s->first_ && (first == nullptr || s->firstPath_ < first->firstPath_)) first = s.get();
    }
    if (first == nullptr) return ok();
    if (failures == 1) return fail(*first->first_);
    const long more = failures - 1;
    return fail(Error::wrap("", *first->first_,
                            " (and " + std::to_string(more) + (more == 1 ? " more failure" : " more failures") +
                                " under " + root + ")"));
  }

 private:
  void failed(const TreeEntry& e, const char* what, int err) {
    const std::string path = e.path();
    note(path, systemError(what + path, err));
  }

  void note(const std::string& path, Error e) {
    if (!first_ || path < firstPath_) {
      first_ = std::move(e);
      firstPath_ = path;
    }
    ++failures_;
  }

  // The base permissions that stay when the extended entries go: the owning
  // group keeps no more than the mask let it have.
  struct Base {
    unsigned owner = 0, group = 0, other = 0;
    bool extended = false;
  };
  static Base baseOf(const Entries& acl) {
    Base b;
    std::optional<unsigned> mask;
    for (const AclEntry& e : acl) {
      if (e.tag == Tag::UserObj) b.owner = e.perms;
      if (e.tag == Tag::GroupObj) b.group = e.perms;
      if (e.tag == Tag::Other) b.other = e.perms;
      if (e.tag == Tag::Mask) mask = e.perms;
    }
    if (mask) b.group &= *mask;
    b.extended = acl.size() > 3;
    return b;
  }

  // x for principals when the entry is a folder or stays executable for
  // somebody: the owner, the owning group, or everybody else if they keep
  // their rights.
  bool isExecutable(const Base& b, bool dir) const {
    return dir || ((b.owner | b.group | (guest_ ? b.other : 0)) & kExecute) != 0;
  }

  // Whether a non-folder's access ACL differs from the wanted one.
  bool isDifferent(const Entries& current) {
    const Base b = baseOf(current);
    const bool exec = isExecutable(b, false);
    build(b.owner, b.group, otherPerms(guest_, exec), exec ? kExecute : 0, wanted_);
    return wanted_ != current;
  }

  // The access ACL, and the default ACL of a folder; the first failure.
  std::optional<Error> set(const Target& t, const struct stat& st, const TreeEntry& e) {
    const bool dir = S_ISDIR(st.st_mode);
    ssize_t n = t.get(kAccessAclXattr, buf_);
    if (n < 0 && !isNone(errno)) return aclError("read acl of ", e, errno);
    if (n < 0) {
      current_ = aclFromMode(st.st_mode);
    } else if (!parseAclXattr(std::string_view(buf_.data(), static_cast<size_t>(n)), current_)) {
      return aclError("read acl of ", e, EINVAL);
    }
    const Base b = baseOf(current_);
    const bool exec = isExecutable(b, dir);
    const unsigned others = otherPerms(guest_, exec);
    build(b.owner, b.group, others, exec ? kExecute : 0, wanted_);
    if (dir) addTraverse(wanted_, st);
    if (wanted_ != current_) {
      if (wanted_.size() == 3 && !b.extended) {
        // No ACL beyond the mode: the mode alone says it, as chmod.
        const mode_t mode = (st.st_mode & 07000) | b.owner << 6 | b.group << 3 | others;
        if (t.chmod(mode) != 0) return aclError("set acl of ", e, errno);
      } else if (t.set(kAccessAclXattr, aclXattr(wanted_)) != 0) {
        return aclError("set acl of ", e, errno);
      }
    }
    if (!dir) return std::nullopt;

    n = t.get(kDefaultAclXattr, buf_);
    if (n < 0 && !isNone(errno)) return aclError("read default acl of ", e, errno);
    if (n < 0) {
      current_.clear();
    } else if (!parseAclXattr(std::string_view(buf_.data(), static_cast<size_t>(n)), current_)) {
      return aclError("read default acl of ", e, EINVAL);
    }
    if (named_.empty()) {
      wanted_.clear();
    } else {
      build(b.owner, b.group, others, kExecute, wanted_);
    }
    if (wanted_ == current_) return std::nullopt;
    const int r = wanted_.empty() ? t.remove(kDefaultAclXattr) : t.set(kDefaultAclXattr, aclXattr(wanted_));
    if (r != 0) return aclError("set default acl of ", e, errno);
    return std::nullopt;
  }

  // The traverse entries of the folder join its access ACL: x for
  // principals its entries do not name, the mask widened to let it.
  void addTraverse(Entries& wanted, const struct stat& st) const {
    const auto it = traverse_.find({st.st_dev, st.st_ino});
    if (it == traverse_.end()) return;
    bool added = false;
    for (const NamedEntry& t : it->second) {
      const Tag tag = t.group ? Tag::Group : Tag::User;
      const auto same = [&](const AclEntry& e) { return e.tag == tag && e.id == t.id; };
      if (std::any_of(wanted.begin(), wanted.end(), same)) continue;
      wanted.push_back({tag, static_cast<unsigned>(t.id), kExecute});
      added = true;
    }
    if (!added) return;
    auto mask = std::find_if(wanted.begin(), wanted.end(), [](const AclEntry& e) { return e.tag == Tag::Mask; });
    if (mask != wanted.end()) {
      mask->perms |= kExecute;
    } else {
      auto group = std::find_if(wanted.begin(), wanted.end(), [](const AclEntry& e) { return e.tag == Tag::GroupObj; });
      wanted.push_back({Tag::Mask, 0, (group == wanted.end() ? 0 : group->perms) | kExecute});
    }
    std::sort(wanted.begin(), wanted.end());
  }

  static Error aclError(const char* what, const TreeEntry& e, int err) { return systemError(what + e.path(), err); }

  // The whole ACL for these base entries, in the kernel's order; `exec` is
  // the x of the principals.
  void build(unsigned owner, unsigned group, unsigned others, unsigned exec, Entries& out) const {
    out.clear();
    out.push_back({Tag::UserObj, 0, owner});
    unsigned mask = group;
    for (const AclEntry& n : named_) {
      if (n.tag != Tag::User) continue;
      out.push_back({n.tag, n.id, n.perms | exec});
      mask |= n.perms | exec;
    }
    out.push_back({Tag::GroupObj, 0, group});
    for (const AclEntry& n : named_) {
      if (n.tag != Tag::Group) continue;
      out.push_back({n.tag, n.id, n.perms | exec});
      mask |= n.perms | exec;
    }
    if (!named_.empty()) out.push_back({Tag::Mask, 0, mask});
    out.push_back({Tag::Other, 0, others});
  }

  const Entries& named_;
  const bool guest_;
  const Traverse& traverse_;
  std::string buf_;
  Entries current_, wanted_;
  std::optional<Error> first_;
  std::string firstPath_;
  long failures_ = 0;
};

}  // namespace

Status setTreeAcl(const std::string& folder, const TreeAcl& acl) {
  // The named entries after "a later entry for the same principal wins",
  // sorted as the kernel keeps them.
  Entries named;
  for (const NamedEntry& n : acl.named) {
    const AclEntry e{n.group ? Tag::Group : Tag::User, static_cast<unsigned>(n.id), grantPerms(n.write, false)};
    std::erase_if(named, [&](const AclEntry& x) { return x.tag == e.tag && x.id == e.id; });
    named.push_back(e);
  }
  std::sort(named.begin(), named.end());
  // The folders as they are now; one replaced meanwhile is not given them.
  Traverse traverse;
  for (const auto& [path, entries] : acl.traverse) {
    struct stat st;
    if (::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) traverse[{st.st_dev, st.st_ino}] = entries;
  }
  std::vector<std::unique_ptr<AclSetter>> setters;
  std::vector<TreeVisitor*> visitors;
  for (int i = 0; i < treeWalkers(); ++i) {
    setters.push_back(std::make_unique<AclSetter>(named, acl.guest, traverse));
    visitors.push_back(setters.back().get());
  }
  walkTree(folder, visitors);
  return AclSetter::outcome(setters, folder);
}

}  // namespace brindle::fileserver
