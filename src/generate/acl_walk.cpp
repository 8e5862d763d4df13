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
#include <atomic>
#include <charconv>
#include <cerrno>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <type_traits>
#include <utility>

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
  char text[32] = "/proc/self/fd/";
  explicit ProcPath(int fd) {
    constexpr size_t prefix = sizeof "/proc/self/fd/" - 1;
    *std::to_chars(text + prefix, text + sizeof text - 1, fd).ptr = '\0';
  }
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

// The ACL wanted for a tree, and the folders waiting for a walker. A walker
// hands a folder over only while another walker waits for work, so the
// queue never holds more folders than there are walkers.
class Tree {
 public:
  struct Task {
    int dirFd;  // open for reading; its own ACLs are set
    std::string path;
  };

  Tree(const std::string& folder, const TreeAcl& acl) : root(folder), guest(acl.guest), traverse(acl.traverse) {
    // The named entries after "a later entry for the same principal wins".
    for (const NamedEntry& n : acl.named) {
      const Entry e{n.group ? ACL_GROUP : ACL_USER, n.id, grantPerms(n.write, false)};
      auto same = [&](const Entry& x) { return x.tag == e.tag && x.id == e.id; };
      std::erase_if(named, same);
      named.push_back(e);
    }
    std::sort(named.begin(), named.end());
  }

  // The number of walkers, once their threads run; the walk cannot end
  // before it is known.
  void setWalkers(int walkers) {
    std::lock_guard<std::mutex> hold(mutex_);
    walkers_ = walkers;
    ready_.notify_all();
  }

  // Queues the folder for a waiting walker; false when none waits.
  bool handOver(int dirFd, const std::string& path) {
    if (waiting_.load(std::memory_order_relaxed) == 0) return false;
    std::lock_guard<std::mutex> hold(mutex_);
    if (queue_.size() >= static_cast<size_t>(waiting_.load(std::memory_order_relaxed))) return false;
    queue_.push_back({dirFd, path});
    ready_.notify_one();
    return true;
  }

  // The next queued folder; nothing once every walker waits and the queue is
  // empty, which ends the walk.
  std::optional<Task> next() {
    std::unique_lock<std::mutex> hold(mutex_);
    waiting_.fetch_add(1, std::memory_order_relaxed);
    while (queue_.empty() && !done_) {
      if (waiting_.load(std::memory_order_relaxed) == walkers_) {  // never while unknown
        done_ = true;
        ready_.notify_all();
        break;
      }
      ready_.wait(hold);
    }
    if (queue_.empty()) return std::nullopt;
    waiting_.fetch_sub(1, std::memory_order_relaxed);
    Task task = std::move(queue_.front());
    queue_.pop_front();
    return task;
  }

  const std::string root;
  const bool guest;
  Entries named;  // named entries with r and w; x is added per entry
  const std::map<std::string, std::vector<NamedEntry>> traverse;

 private:
  int walkers_ = 0;  // 0 until known
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<Task> queue_;
  std::atomic<int> waiting_{0};
  bool done_ = false;
};

// One thread's walk: the share folder itself, or folders taken from the
// tree's queue.
class Walker {
 public:
  explicit Walker(Tree& tree) : tree_(tree), named_(tree.named), guest_(tree.guest) {}

  // The share folder, then what it holds.
  void start() {
    path_ = tree_.root;
    const int fd = openFolder(path_);
    if (fd < 0) {
      note(systemError("open " + path_, errno));
      return;
    }
    visit(fd, true);
  }

  // Folders handed over by other walkers, until the walk ends.
  void serve() {
    while (auto task = tree_.next()) {
      path_ = std::move(task->path);
      walk(task->dirFd);
    }
  }

  // The failures of several walkers as one error, naming the failure on the
  // first path in sorted order so that it does not depend on the threads.
  static Status outcome(const std::vector<std::unique_ptr<Walker>>& walkers) {
    const Walker* first = nullptr;
    long failures = 0;
    for (const auto& walker : walkers) {
      const Walker& w = *walker;
      failures += w.failures_;
      if (w.first_ && (first == nullptr || w.firstPath_ < first->firstPath_)) first = &w;
    }
    if (first == nullptr) return ok();
    if (failures == 1) return fail(*first->first_);
    const long more = failures - 1;
    return fail(Error::wrap("", *first->first_,
                            " (and " + std::to_string(more) + (more == 1 ? " more failure" : " more failures") +
                                " under " + first->tree_.root + ")"));
  }

 private:
  void note(Error e) {
    if (!first_ || path_ < firstPath_) {
      first_ = std::move(e);
      firstPath_ = path_;
    }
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
    int dirFd = fd;
    if (pathOnly) {
      dirFd = ::openat(fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      const int openErr = errno;
      ::close(fd);
      if (dirFd < 0) {
        note(systemError("read folder " + path_, openErr));
        return;
      }
    }
    if (!tree_.handOver(dirFd, path_)) walk(dirFd);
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

    Entries wanted = entries(owner, group, others, exec ? kExec : 0);
    if (dir) addTraverse(wanted);
    if (wanted != current) {
      if (wanted.size() == 3 && !extended) {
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

  // The traverse entries of the folder being handled join its access ACL:
  // x for principals its entries do not name, the mask widened to let it.
  void addTraverse(Entries& wanted) const {
    const auto it = tree_.traverse.find(path_);
    if (it == tree_.traverse.end()) return;
    bool added = false;
    for (const NamedEntry& t : it->second) {
      const acl_tag_t tag = t.group ? ACL_GROUP : ACL_USER;
      if (std::any_of(wanted.begin(), wanted.end(), [&](const Entry& e) { return e.tag == tag && e.id == t.id; })) continue;
      wanted.push_back({tag, t.id, kExec});
      added = true;
    }
    if (!added) return;
    auto mask = std::find_if(wanted.begin(), wanted.end(), [](const Entry& e) { return e.tag == ACL_MASK; });
    if (mask != wanted.end()) {
      mask->perm |= kExec;
    } else {
      auto group = std::find_if(wanted.begin(), wanted.end(), [](const Entry& e) { return e.tag == ACL_GROUP_OBJ; });
      wanted.push_back({ACL_MASK, 0, (group == wanted.end() ? 0 : group->perm) | kExec});
    }
    std::sort(wanted.begin(), wanted.end());
  }

  // Through the descriptor `fd` (an access ACL only), or through the path.
  Status write(int fd, const ProcPath& proc, acl_type_t type, const Entries& wanted) {
    const char* what = type == ACL_TYPE_ACCESS ? "set acl of " : "set default acl of ";
    const acl_t acl = built(wanted);
    if (acl == nullptr) return fail(systemError(what + path_, errno));
    const int r = fd >= 0 ? acl_set_fd(fd, acl) : acl_set_file(proc.text, type, acl);
    if (r != 0) return fail(systemError(what + path_, errno));
    return ok();
  }

  // The libacl ACL for `wanted`, kept for the next entry that wants the
  // same: a tree has few distinct ACLs.
  acl_t built(const Entries& wanted) {
    for (const auto& [entries, acl] : built_) {
      if (entries == wanted) return acl.get();
    }
    if (built_.size() == 64) built_.clear();
    acl_t acl = build(wanted);
    if (acl == nullptr) return nullptr;
    built_.emplace_back(wanted, AclPtr(acl));
    return acl;
  }

  Tree& tree_;
  const Entries& named_;
  bool guest_;
  std::string path_;  // of the entry being handled, for messages
  std::optional<Error> first_;
  std::string firstPath_;
  long failures_ = 0;
  struct FreeAcl {
    void operator()(acl_t acl) const { acl_free(acl); }
  };
  using AclPtr = std::unique_ptr<std::remove_pointer_t<acl_t>, FreeAcl>;
  std::vector<std::pair<Entries, AclPtr>> built_;
};

// Walkers per tree: the work is processor time on a file system in memory
// and waiting on a disk, and both spread over a few threads.
int walkerCount() {
  const unsigned cpus = std::thread::hardware_concurrency();
  return static_cast<int>(std::clamp(cpus, 1u, 4u));
}

}  // namespace

Status setTreeAcl(const std::string& folder, const TreeAcl& acl) {
  raiseDescriptorLimit();
  const int count = walkerCount();
  Tree tree(folder, acl);
  std::vector<std::unique_ptr<Walker>> walkers;
  for (int i = 0; i < count; ++i) walkers.push_back(std::make_unique<Walker>(tree));
  std::vector<std::thread> threads;
  // The first walker sets the share folder and walks from there; the others
  // wait for folders it hands over. A thread that cannot start leaves its
  // part of the work to the others.
  for (int i = 1; i < count; ++i) {
    try {
      threads.emplace_back([&walkers, i] { walkers[i]->serve(); });
    } catch (const std::system_error&) {
      break;
    }
  }
  tree.setWalkers(static_cast<int>(threads.size()) + 1);
  walkers[0]->start();
  walkers[0]->serve();
  for (std::thread& t : threads) t.join();
  return Walker::outcome(walkers);
}

}  // namespace brindle::fileserver
