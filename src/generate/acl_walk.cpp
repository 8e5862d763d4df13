#include "generate/acl_walk.h"

#include <acl/libacl.h>
#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/acl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <optional>

#include "generate/acl_entries.h"

namespace brindle::fileserver {

namespace {

constexpr unsigned kRead = 4, kWrite = 2, kExec = 1;

struct Entry {
  acl_tag_t tag;
  id_t id;
  unsigned perm;
  // libacl's tag values ascend in the order the kernel keeps entries in.
  auto operator<=>(const Entry&) const = default;
};
using Entries = std::vector<Entry>;

// The ACL of an entry reached through a descriptor that libacl cannot use
// (O_PATH, or a default ACL), named by its /proc path: libacl's path calls
// then act on exactly the opened inode, whatever happens to the names above
// it.
struct ProcPath {
  char text[32];
  explicit ProcPath(int fd) { std::snprintf(text, sizeof text, "/proc/self/fd/%d", fd); }
};

unsigned permsOf(acl_entry_t e) {
  acl_permset_t ps;
  if (acl_get_permset(e, &ps) != 0) return 0;
  return (acl_get_perm(ps, ACL_READ) == 1 ? kRead : 0) | (acl_get_perm(ps, ACL_WRITE) == 1 ? kWrite : 0) |
         (acl_get_perm(ps, ACL_EXECUTE) == 1 ? kExec : 0);
}

// The entries of an ACL, sorted; false when libacl fails.
bool entriesOf(acl_t acl, Entries& out) {
  out.clear();
  acl_entry_t e;
  for (int r = acl_get_entry(acl, ACL_FIRST_ENTRY, &e); r != 0; r = acl_get_entry(acl, ACL_NEXT_ENTRY, &e)) {
    if (r < 0) return false;
    Entry entry{ACL_UNDEFINED_TAG, 0, permsOf(e)};
    if (acl_get_tag_type(e, &entry.tag) != 0) return false;
    if (entry.tag == ACL_USER || entry.tag == ACL_GROUP) {
      void* q = acl_get_qualifier(e);
      if (q == nullptr) return false;
      entry.id = entry.tag == ACL_USER ? *static_cast<uid_t*>(q) : *static_cast<gid_t*>(q);
      acl_free(q);
    }
    out.push_back(entry);
  }
  std::sort(out.begin(), out.end());
  return true;
}

// A libacl ACL holding `entries`, or nullptr with errno set.
acl_t build(const Entries& entries) {
  acl_t acl = acl_init(static_cast<int>(entries.size()));
  if (acl == nullptr) return nullptr;
  for (const Entry& entry : entries) {
    acl_entry_t e;
    acl_permset_t ps;
    bool done = acl_create_entry(&acl, &e) == 0 && acl_set_tag_type(e, entry.tag) == 0 &&
                acl_get_permset(e, &ps) == 0 && acl_clear_perms(ps) == 0;
    if (done && (entry.tag == ACL_USER || entry.tag == ACL_GROUP)) {
      const uid_t id = entry.id;
      done = acl_set_qualifier(e, &id) == 0;
    }
    for (unsigned bit : {kRead, kWrite, kExec}) {
      if (done && (entry.perm & bit) != 0) done = acl_add_perm(ps, bit) == 0;
    }
    if (!done) {
      const int err = errno;
      acl_free(acl);
      errno = err;
      return nullptr;
    }
  }
  return acl;
}

// Opens the share folder itself; no symbolic link may lie on the way.
int openFolder(const std::string& folder) {
  open_how how{};
  how.flags = O_PATH | O_CLOEXEC | O_DIRECTORY;
  how.resolve = RESOLVE_NO_SYMLINKS;
  const long fd = ::syscall(SYS_openat2, AT_FDCWD, folder.c_str(), &how, sizeof how);
  if (fd >= 0 || errno != ENOSYS) return static_cast<int>(fd);
  return ::open(folder.c_str(), O_PATH | O_CLOEXEC | O_DIRECTORY | O_NOFOLLOW);
}

// A deep tree keeps one descriptor open per level.
void raiseDescriptorLimit() {
  rlimit limit;
  if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
    limit.rlim_cur = limit.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &limit);
  }
}

class Walker {
 public:
  Walker(const std::string& folder, const TreeAcl& acl) : path_(folder), guest_(acl.guest) {
    // The named entries after "a later entry for the same principal wins".
    for (const NamedEntry& n : acl.named) {
      const Entry e{n.group ? ACL_GROUP : ACL_USER, n.id, grantPerms(n.write, false)};
      auto same = [&](const Entry& x) { return x.tag == e.tag && x.id == e.id; };
      std::erase_if(named_, same);
      named_.push_back(e);
    }
    std::sort(named_.begin(), named_.end());
  }

  Status run() {
    const int fd = openFolder(path_);
    if (fd < 0) {
      note(systemError("open " + path_, errno));
    } else {
      visit(fd, true);
    }
    if (!first_) return ok();
    if (failures_ == 1) return fail(*first_);
    const long more = failures_ - 1;
    return fail(Error::wrap("", *first_,
                            " (and " + std::to_string(more) + (more == 1 ? " more failure" : " more failures") +
                                " under " + root() + ")"));
  }

 private:
  std::string root() const { return path_.substr(0, rootSize_); }

  void note(Error e) {
    if (!first_) first_ = std::move(e);
    ++failures_;
  }

  // Sets the ACLs of the entry open at `fd` and, for a folder, walks what it
  // holds. `fd` was opened without following a link, for reading or, when
  // `pathOnly`, with O_PATH. Closes `fd`.
  void visit(int fd, bool pathOnly) {
    struct stat st;
    if (::fstat(fd, &st) != 0) {
      note(systemError("stat " + path_, errno));
      ::close(fd);
      return;
    }
    if (S_ISLNK(st.st_mode)) {
      ::close(fd);
      return;
    }
    if (auto e = setAcls(fd, pathOnly, st)) note(std::move(*e));
    if (!S_ISDIR(st.st_mode)) {
      ::close(fd);
      return;
    }
    if (!pathOnly) {
      walk(fd);
      return;
    }
    const int dirFd = ::openat(fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const int openErr = errno;
    ::close(fd);
    if (dirFd < 0) {
      note(systemError("read folder " + path_, openErr));
      return;
    }
    walk(dirFd);
  }

  // Visits every entry of the open folder; closes `dirFd`.
  void walk(int dirFd) {
    DIR* dir = ::fdopendir(dirFd);
    if (dir == nullptr) {
      note(systemError("read folder " + path_, errno));
      ::close(dirFd);
      return;
    }
    for (;;) {
      errno = 0;
      const dirent* entry = ::readdir(dir);
      if (entry == nullptr) {
        if (errno != 0) note(systemError("read folder " + path_, errno));
        break;
      }
      const char* name = entry->d_name;
      if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) continue;
      if (entry->d_type == DT_LNK) continue;
      const size_t size = path_.size();
      path_ += '/';
      path_ += name;
      // Folders and plain files are opened for reading, which lets libacl
      // work on the descriptor; anything else, or a failure (the entry
      // changed meanwhile, or may not be read), gets an O_PATH descriptor.
      int flags = O_PATH;
      if (entry->d_type == DT_DIR) flags = O_RDONLY | O_DIRECTORY;
      if (entry->d_type == DT_REG) flags = O_RDONLY | O_NONBLOCK | O_NOCTTY;
      int fd = ::openat(dirFd, name, flags | O_NOFOLLOW | O_CLOEXEC);
      if (fd < 0 && flags != O_PATH && errno != ENOENT) {
        flags = O_PATH;
        fd = ::openat(dirFd, name, O_PATH | O_NOFOLLOW | O_CLOEXEC);
      }
      if (fd >= 0) {
        visit(fd, flags == O_PATH);
      } else if (errno != ENOENT) {  // an entry removed meanwhile needs nothing
        note(systemError("open " + path_, errno));
      }
      path_.resize(size);
    }
    ::closedir(dir);
  }

  // The access ACL, and the default ACL of a folder; the first failure.
  std::optional<Error> setAcls(int fd, bool pathOnly, const struct stat& st) {
    const ProcPath proc(fd);
    // Without ACL support the mode is the whole ACL.
    Entries current{{ACL_USER_OBJ, 0, (st.st_mode >> 6) & 7u},
                    {ACL_GROUP_OBJ, 0, (st.st_mode >> 3) & 7u},
                    {ACL_OTHER, 0, st.st_mode & 7u}};
    acl_t acl = pathOnly ? acl_get_file(proc.text, ACL_TYPE_ACCESS) : acl_get_fd(fd);
    if (acl == nullptr && errno != ENOTSUP && errno != ENODATA) return systemError("read acl of " + path_, errno);
    const bool read = acl == nullptr || entriesOf(acl, current);
    if (acl != nullptr) acl_free(acl);
    if (!read) return systemError("read acl of " + path_, errno);

    // What remains after dropping the extended entries: the owning group
    // keeps no more than the mask let it have.
    unsigned owner = 0, group = 0, other = 0;
    std::optional<unsigned> mask;
    for (const Entry& e : current) {
      if (e.tag == ACL_USER_OBJ) owner = e.perm;
      if (e.tag == ACL_GROUP_OBJ) group = e.perm;
      if (e.tag == ACL_OTHER) other = e.perm;
      if (e.tag == ACL_MASK) mask = e.perm;
    }
    if (mask) group &= *mask;
    const bool extended = current.size() > 3;

    const bool dir = S_ISDIR(st.st_mode);
    // x for principals when the entry is a folder or stays executable for
    // somebody: the owner, the owning group, or everybody else if they keep
    // their rights.
    const bool exec = dir || ((owner | group | (guest_ ? other : 0)) & kExec) != 0;
    const unsigned others = otherPerms(guest_, exec);

    const Entries wanted = entries(owner, group, others, exec ? kExec : 0);
    if (wanted != current) {
      if (named_.empty() && !extended) {
        // No ACL beyond the mode: the mode alone says it, as chmod.
        const mode_t mode = (st.st_mode & 07000) | owner << 6 | group << 3 | others;
        if ((pathOnly ? ::chmod(proc.text, mode) : ::fchmod(fd, mode)) != 0) {
          return systemError("set acl of " + path_, errno);
        }
      } else if (auto st2 = write(pathOnly ? -1 : fd, proc, ACL_TYPE_ACCESS, wanted); !st2) {
        return st2.error();
      }
    }
    if (!dir) return std::nullopt;

    acl = acl_get_file(proc.text, ACL_TYPE_DEFAULT);
    if (acl == nullptr) {
      if (errno != ENOTSUP && errno != ENODATA) return systemError("read default acl of " + path_, errno);
      current.clear();
    } else {
      const bool ok = entriesOf(acl, current);
      acl_free(acl);
      if (!ok) return systemError("read default acl of " + path_, errno);
    }
    const Entries defaults = named_.empty() ? Entries{} : entries(owner, group, others, kExec);
    if (defaults == current) return std::nullopt;
    if (defaults.empty()) {
      if (acl_delete_def_file(proc.text) != 0) return systemError("set default acl of " + path_, errno);
      return std::nullopt;
    }
    if (auto st2 = write(-1, proc, ACL_TYPE_DEFAULT, defaults); !st2) return st2.error();
    return std::nullopt;
  }

  // The whole ACL for these base entries; `exec` is the x of the principals.
  Entries entries(unsigned owner, unsigned group, unsigned others, unsigned exec) const {
    Entries out;
    out.reserve(named_.size() + 4);
    out.push_back({ACL_USER_OBJ, 0, owner});
    out.push_back({ACL_GROUP_OBJ, 0, group});
    out.push_back({ACL_OTHER, 0, others});
    if (!named_.empty()) {
      unsigned mask = group;
      for (const Entry& n : named_) {
        out.push_back({n.tag, n.id, n.perm | exec});
        mask |= n.perm | exec;
      }
      out.push_back({ACL_MASK, 0, mask});
    }
    std::sort(out.begin(), out.end());
    return out;
  }

  // Through the descriptor `fd` (an access ACL only), or through the path.
  Status write(int fd, const ProcPath& proc, acl_type_t type, const Entries& wanted) const {
    const char* what = type == ACL_TYPE_ACCESS ? "set acl of " : "set default acl of ";
    acl_t acl = build(wanted);
    if (acl == nullptr) return fail(systemError(what + path_, errno));
    const int r = fd >= 0 ? acl_set_fd(fd, acl) : acl_set_file(proc.text, type, acl);
    const int err = errno;
    acl_free(acl);
    if (r != 0) return fail(systemError(what + path_, err));
    return ok();
  }

  std::string path_;  // of the entry being handled, for messages
  size_t rootSize_ = path_.size();
  bool guest_;
  Entries named_;  // named entries with r and w; x is added per entry
  std::optional<Error> first_;
  long failures_ = 0;
};

}  // namespace

Status setTreeAcl(const std::string& folder, const TreeAcl& acl) {
  raiseDescriptorLimit();
  return Walker(folder, acl).run();
}

}  // namespace brindle::fileserver
