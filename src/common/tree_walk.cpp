#include "common/tree_walk.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>

#include "common/fd.h"

namespace brindle::fileserver {

namespace {

struct CloseDir {
  void operator()(DIR* d) const { ::closedir(d); }
};
using DirPtr = std::unique_ptr<DIR, CloseDir>;

// A folder being read. Closed while the stack is deep, it keeps what is
// needed to open it again where reading stopped; handed over to another
// walker, it stays as a mark of the way back up.
struct Frame {
  DirPtr dir;  // null while closed or given away
  std::shared_ptr<const PathNode> node;
  size_t depth = 0;
  dev_t dev = 0;
  ino_t ino = 0;
  long position = 0;   // telldir's mark, while closed
  bool given = false;  // read on by another walker
};

// Folders handed from a walker that reaches them to a walker that waits. A
// folder is handed over only while a walker waits, so the queue never holds
// more folders than there are walkers.
class FolderQueue {
 public:
  // The number of walkers, once their threads run; the walk cannot end
  // before it is known.
  void start(int walkers) {
    std::lock_guard<std::mutex> hold(mutex_);
    walkers_ = walkers;
    ready_.notify_all();
  }

  bool isWanted() const { return waiting_.load(std::memory_order_relaxed) > 0; }

  // Takes the folder for a waiting walker; false (and the folder left with
  // the caller) when none waits.
  bool handOver(Frame& folder) {
    if (waiting_.load(std::memory_order_relaxed) == 0) return false;
    std::lock_guard<std::mutex> hold(mutex_);
    if (queue_.size() >= static_cast<size_t>(waiting_.load(std::memory_order_relaxed))) return false;
    queue_.push_back(std::move(folder));
    ready_.notify_one();
    return true;
  }

  // The next folder; nothing once every walker waits and the queue is empty,
  // which ends the walk.
  std::optional<Frame> next() {
    std::unique_lock<std::mutex> hold(mutex_);
    waiting_.fetch_add(1, std::memory_order_relaxed);
    while (queue_.empty() && !done_) {
      if (isIdle()) {
        done_ = true;
        ready_.notify_all();
        break;
      }
      ready_.wait(hold);
    }
    if (queue_.empty()) return std::nullopt;
    waiting_.fetch_sub(1, std::memory_order_relaxed);
    Frame folder = std::move(queue_.front());
    queue_.pop_front();
    return folder;
  }

  // A walker that stopped early no longer counts for the end of the walk.
  void leave() {
    std::lock_guard<std::mutex> hold(mutex_);
    --walkers_;
    if (queue_.empty() && isIdle()) {
      done_ = true;
      ready_.notify_all();
    }
  }

 private:
  bool isIdle() const { return walkers_ > 0 && waiting_.load(std::memory_order_relaxed) == walkers_; }

  int walkers_ = 0;  // 0 until known
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<Frame> queue_;
  std::atomic<int> waiting_{0};
  bool done_ = false;
};

// Opens the root folder; no symbolic link may lie on the way.
int openRoot(const std::string& folder) {
  open_how how{};
  how.flags = O_RDONLY | O_CLOEXEC | O_DIRECTORY;
  how.resolve = RESOLVE_NO_SYMLINKS;
  const long fd = ::syscall(SYS_openat2, AT_FDCWD, folder.c_str(), &how, sizeof how);
  if (fd >= 0 || errno != ENOSYS) return static_cast<int>(fd);
  return ::open(folder.c_str(), O_RDONLY | O_CLOEXEC | O_DIRECTORY | O_NOFOLLOW);
}

bool isDots(const char* name) {
  return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

// One thread's walk with its visitor: an explicit stack of folders, of which
// the deepest `maxOpen` stay open.
class Walker {
 public:
  Walker(FolderQueue& queue, TreeVisitor& visitor, size_t maxDepth, size_t maxOpen)
      : queue_(queue), visitor_(visitor), maxDepth_(maxDepth), maxOpen_(maxOpen) {}

  // The root folder, then what it holds.
  void root(const std::string& path) {
    auto node = std::make_shared<PathNode>(PathNode{nullptr, path});
    Fd fd(openRoot(path));
    if (!fd) return visitor_.failure(path, systemError("open " + path, errno));
    struct stat st;
    if (::fstat(fd.get(), &st) != 0) return visitor_.failure(path, systemError("stat " + path, errno));
    TreeEntry e;
    e.in = node.get();
    e.type = DT_DIR;
    e.fd = fd.get();
    e.st = &st;
    if (!visitor_.visitFolder(e) || maxDepth_ == 0) return;
    if (auto frame = open(std::move(fd), std::move(node), 0, st)) walkFrom(std::move(*frame));
  }

  // Folders handed over by other walkers, until the walk ends.
  void serve() {
    while (auto frame = queue_.next()) walkFrom(std::move(*frame));
  }

 private:
  std::optional<Frame> open(Fd fd, std::shared_ptr<const PathNode> node, size_t depth, const struct stat& st) {
    DIR* dir = ::fdopendir(fd.get());
    if (dir == nullptr) {
      const int err = errno;
      const std::string path = pathOf(*node);
      visitor_.failure(path, systemError("read folder " + path, err));
      return std::nullopt;
    }
    fd.release();
    return Frame{DirPtr(dir), std::move(node), depth, st.st_dev, st.st_ino, 0};
  }

  void walkFrom(Frame first) {
    stack_.clear();
    firstOpen_ = 0;
    stack_.push_back(std::move(first));
    while (!stack_.empty()) {
      Frame& top = stack_.back();
      errno = 0;
      const dirent* d = ::readdir(top.dir.get());
      if (d == nullptr) {
        if (errno != 0) {
          const int err = errno;
          const std::string path = pathOf(*top.node);
          visitor_.failure(path, systemError("read folder " + path, err));
        }
        pop();
        continue;
      }
      if (isDots(d->d_name) || d->d_type == DT_LNK) continue;
      if (auto child = visit(top, d->d_name, d->d_type)) {
        push(std::move(*child));
        shareOut();
      }
    }
  }

  // Gives a waiting walker the oldest open folder below the one being read:
  // the rest of it is likely the most work, and this walker goes on
  // downwards without waiting on the other.
  void shareOut() {
    if (stack_.size() - firstOpen_ < 2 || !queue_.isWanted()) return;
    Frame& oldest = stack_[firstOpen_];
    Frame mark{nullptr, oldest.node, oldest.depth, oldest.dev, oldest.ino, 0, true};
    if (!queue_.handOver(oldest)) return;
    stack_[firstOpen_] = std::move(mark);
    ++firstOpen_;
  }

  // Hands one entry to the visitor; a folder to walk comes back open.
  std::optional<Frame> visit(const Frame& in, const char* name, unsigned char type) {
    TreeEntry e;
    e.dirFd = ::dirfd(in.dir.get());
    e.name = name;
    e.in = in.node.get();
    e.type = type;
    e.depth = in.depth + 1;
    struct stat st;
    if (type == DT_UNKNOWN) {
      // The folder did not say what the entry is: its status does.
      if (::fstatat(e.dirFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno != ENOENT) failed(e, "stat ", errno);
        return std::nullopt;
      }
      e.type = IFTODT(st.st_mode);
      if (e.type == DT_LNK) return std::nullopt;
    }
    if (e.type != DT_DIR) {
      visitor_.visitEntry(e);
      return std::nullopt;
    }
    Fd fd(::openat(e.dirFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd) {
      const int err = errno;
      if (err == ENOENT) return std::nullopt;  // removed meanwhile: nothing to do
      if (err != ENOTDIR && err != ELOOP) {
        failed(e, "open ", err);
        return std::nullopt;
      }
      // Replaced meanwhile: a link is left alone, anything else is visited.
      if (::fstatat(e.dirFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return std::nullopt;
      e.type = IFTODT(st.st_mode);
      if (e.type != DT_LNK && e.type != DT_DIR) visitor_.visitEntry(e);
      return std::nullopt;
    }
    if (::fstat(fd.get(), &st) != 0) {
      failed(e, "stat ", errno);
      return std::nullopt;
    }
    e.fd = fd.get();
    e.st = &st;
    if (!visitor_.visitFolder(e) || e.depth >= maxDepth_) return std::nullopt;
    return open(std::move(fd), std::make_shared<PathNode>(PathNode{in.node, name}), e.depth, st);
  }

  void failed(const TreeEntry& e, const char* what, int err) {
    const std::string path = e.path();
    visitor_.failure(path, systemError(what + path, err));
  }

  // A folder to walk next: the deepest folder beyond the open ones is closed.
  void push(Frame frame) {
    stack_.push_back(std::move(frame));
    if (stack_.size() - firstOpen_ > maxOpen_) {
      Frame& old = stack_[firstOpen_];
      old.position = ::telldir(old.dir.get());
      old.dir.reset();
      ++firstOpen_;
    }
  }

  // Done with the top folder: the one below is opened again if it was
  // closed, passing by the folders given away, which others read on.
  void pop() {
    Frame done = std::move(stack_.back());
    stack_.pop_back();
    if (stack_.empty() || stack_.size() - 1 >= firstOpen_) return;
    Fd up;
    int from = ::dirfd(done.dir.get());
    while (!stack_.empty()) {
      const Frame& below = stack_.back();
      if (!climb(below, from, up)) {
        stack_.clear();  // the folders below cannot be reached again either
        return;
      }
      from = up.get();
      if (!below.given) break;
      stack_.pop_back();
    }
    firstOpen_ = stack_.empty() ? 0 : stack_.size() - 1;
    if (!stack_.empty() && !reopen(stack_.back(), std::move(up))) stack_.clear();
  }

  // Opens ".." of the folder open at `childFd`, if it is still `frame`'s
  // folder (a folder moved during the walk may have another parent).
  bool climb(const Frame& frame, int childFd, Fd& up) {
    Fd fd(::openat(childFd, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    struct stat st;
    if (!fd || ::fstat(fd.get(), &st) != 0) {
      const int err = errno;
      const std::string path = pathOf(*frame.node);
      visitor_.failure(path, systemError("open " + path + " again", err));
      return false;
    }
    if (st.st_dev != frame.dev || st.st_ino != frame.ino) {
      const std::string path = pathOf(*frame.node);
      visitor_.failure(path, Error("walk of " + path + " cut short: a folder below it was moved during the walk"));
      return false;
    }
    up = std::move(fd);
    return true;
  }

  // Reads a closed folder on from where it stopped.
  bool reopen(Frame& frame, Fd fd) {
    DIR* dir = ::fdopendir(fd.get());
    if (dir == nullptr) {
      const int err = errno;
      const std::string path = pathOf(*frame.node);
      visitor_.failure(path, systemError("read folder " + path, err));
      return false;
    }
    fd.release();
    frame.dir.reset(dir);
    ::seekdir(dir, frame.position);
    return true;
  }

  FolderQueue& queue_;
  TreeVisitor& visitor_;
  const size_t maxDepth_;
  const size_t maxOpen_;
  std::vector<Frame> stack_;
  size_t firstOpen_ = 0;  // frames below this index are closed
};

// A deep tree keeps a few descriptors open per walker: the limit is raised
// for the walk and put back after it, so that programs started later get the
// usual one.
class DescriptorLimit {
 public:
  DescriptorLimit() {
    if (::getrlimit(RLIMIT_NOFILE, &saved_) != 0) return;
    raised_ = saved_;
    if (saved_.rlim_cur < saved_.rlim_max) {
      raised_.rlim_cur = saved_.rlim_max;
      changed_ = ::setrlimit(RLIMIT_NOFILE, &raised_) == 0;
      if (!changed_) raised_ = saved_;
    }
  }
  ~DescriptorLimit() {
    if (changed_) ::setrlimit(RLIMIT_NOFILE, &saved_);
  }
  DescriptorLimit(const DescriptorLimit&) = delete;
  DescriptorLimit& operator=(const DescriptorLimit&) = delete;
  rlim_t current() const { return raised_.rlim_cur; }

 private:
  rlimit saved_{1024, 1024};
  rlimit raised_{1024, 1024};
  bool changed_ = false;
};

// Runs a walker's part; an exception (out of memory) ends this walker only.
template <typename F>
bool runGuarded(FolderQueue& queue, F part) {
  try {
    part();
    return true;
  } catch (const std::exception&) {
    queue.leave();
    return false;
  }
}

}  // namespace

std::string pathOf(const PathNode& node, std::string_view name) {
  std::vector<const std::string*> names;
  size_t size = name.size();
  for (const PathNode* n = &node; n != nullptr; n = n->parent.get()) {
    names.push_back(&n->name);
    size += n->name.size() + 1;
  }
  std::string out;
  out.reserve(size);
  for (auto it = names.rbegin(); it != names.rend(); ++it) {
    if (!out.empty() && out.back() != '/') out += '/';
    out += **it;
  }
  if (!name.empty()) {
    if (out.back() != '/') out += '/';
    out += name;
  }
  return out;
}

std::string TreeEntry::path() const { return in == nullptr ? std::string(name) : pathOf(*in, name); }

int treeWalkers() {
  const unsigned cpus = std::thread::hardware_concurrency();
  return static_cast<int>(std::clamp(cpus, 1u, 4u));
}

void walkTree(const std::string& root, const std::vector<TreeVisitor*>& visitors, size_t maxDepth) {
  if (visitors.empty()) return;
  const DescriptorLimit limit;
  const size_t count = visitors.size();
  // A few descriptors stay free for the visitors and the rest of the process.
  const rlim_t spare = limit.current() > 128 ? limit.current() - 64 : 64;
  const size_t maxOpen = std::clamp<size_t>(spare / (2 * count), 4, 256);
  FolderQueue queue;
  std::vector<std::unique_ptr<Walker>> walkers;
  for (TreeVisitor* v : visitors) walkers.push_back(std::make_unique<Walker>(queue, *v, maxDepth, maxOpen));
  std::vector<char> stopped(count, 0);
  std::vector<std::thread> threads;
  // The first walker opens the root and walks from there; the others wait
  // for folders it hands over. A thread that cannot start leaves its part of
  // the work to the others.
  for (size_t i = 1; i < count; ++i) {
    try {
      threads.emplace_back([&, i] { stopped[i] = !runGuarded(queue, [&] { walkers[i]->serve(); }); });
    } catch (const std::exception&) {
      break;
    }
  }
  queue.start(static_cast<int>(threads.size()) + 1);
  stopped[0] = !runGuarded(queue, [&] {
    walkers[0]->root(root);
    walkers[0]->serve();
  });
  for (std::thread& t : threads) t.join();
  for (size_t i = 0; i < count; ++i) {
    if (stopped[i]) visitors[i]->failure(root, Error("out of memory while walking " + root + "; part of it was not walked"));
  }
}

}  // namespace brindle::fileserver
