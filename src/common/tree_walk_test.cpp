#include "common/tree_walk.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <new>
#include <map>
#include <tuple>
#include <mutex>

#include "common/fd.h"
#include "common/process.h"
#include "unit/test_dir.h"

namespace brindle::fileserver {

namespace {

// A scratch folder for trees of any depth (paths past PATH_MAX included),
// in memory where there is a tmpfs, since a deep tree is slow to remove from
// a disk.
struct DeepDir {
  std::string path;
  DeepDir() {
    char shm[] = "/dev/shm/brindle-walk.XXXXXX", tmp[] = "/tmp/brindle-walk.XXXXXX";
    const char* made = ::mkdtemp(shm);
    path = made != nullptr ? made : ::mkdtemp(tmp);
  }
  ~DeepDir() { (void)fsCommand("rm", {"-rf", "--", path}); }
  std::string operator/(const std::string& name) const { return path + "/" + name; }
};

// Makes a chain of `depth` folders named "d" below `at`, each holding a file
// "f"; returns the descriptor of the deepest folder.
Fd chain(int at, int depth) {
  Fd current(::dup(at));
  for (int i = 0; i < depth; ++i) {
    if (::mkdirat(current.get(), "d", 0755) != 0) return Fd();
    Fd(::openat(current.get(), "f", O_CREAT | O_WRONLY | O_CLOEXEC, 0644));
    current = Fd(::openat(current.get(), "d", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  }
  return current;
}

// What the walk met: each entry by depth, name and kind (the count must be
// one), and by path those named at depth 2 or less, or deeper than `pathsFrom`
// (building every path of a deep chain would cost the square of its depth).
struct Seen {
  std::mutex mutex;
  std::map<std::tuple<size_t, std::string, bool>, int> entries;
  std::map<std::string, std::pair<size_t, bool>> paths;
  std::vector<std::string> failures;
  size_t pathsFrom = 0;
};

class Recorder : public TreeVisitor {
 public:
  explicit Recorder(Seen& seen) : seen_(seen) {}
  bool visitFolder(const TreeEntry& e) override {
    record(e, true);
    if (onFolder) onFolder(e);
    return true;
  }
  void visitEntry(const TreeEntry& e) override { record(e, false); }
  void failure(const std::string&, Error e) override {
    std::lock_guard<std::mutex> hold(seen_.mutex);
    seen_.failures.push_back(e.message());
  }
  std::function<void(const TreeEntry&)> onFolder;

 private:
  void record(const TreeEntry& e, bool folder) {
    std::string path = e.depth <= 2 || e.depth >= seen_.pathsFrom ? e.path() : "";
    std::lock_guard<std::mutex> hold(seen_.mutex);
    ++seen_.entries[{e.depth, e.name, folder}];
    if (!path.empty()) seen_.paths.emplace(std::move(path), std::pair{e.depth, folder});
  }
  Seen& seen_;
};

struct Walk : Seen {
  std::vector<std::unique_ptr<Recorder>> recorders;
  explicit Walk(int walkers, size_t from = 0) {
    pathsFrom = from;
    for (int i = 0; i < walkers; ++i) recorders.push_back(std::make_unique<Recorder>(*this));
  }
  void run(const std::string& root, size_t maxDepth = SIZE_MAX) {
    std::vector<TreeVisitor*> visitors;
    for (auto& r : recorders) visitors.push_back(r.get());
    walkTree(root, visitors, maxDepth);
  }
  size_t count() const {
    size_t n = 0;
    for (const auto& [key, times] : entries) n += static_cast<size_t>(times);
    return n;
  }
};

// A chain far deeper than the folders a walker keeps open, and far longer
// than PATH_MAX, with side branches and a link out: every entry is met once,
// at its depth, on one walker and on several.
TEST(TreeWalk, EveryEntryOnceAtAnyDepth) {
  DeepDir deep;
  const std::string root = deep / "t";
  ASSERT_EQ(::mkdir(root.c_str(), 0755), 0);
  Fd top(::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  constexpr size_t kDepth = 3000;
  ASSERT_TRUE(chain(top.get(), kDepth));
  ASSERT_EQ(::mkdirat(top.get(), "side", 0755), 0);
  ASSERT_EQ(::symlinkat("..", top.get(), "side/up"), 0);
  ASSERT_EQ(::mkfifoat(top.get(), "side/fifo", 0600), 0);
  for (int walkers : {1, 4}) {
    SCOPED_TRACE(walkers);
    Walk w(walkers, kDepth);
    w.run(root);
    EXPECT_EQ(w.failures, std::vector<std::string>{});
    // The root, kDepth folders and kDepth files in the chain, side and its fifo.
    EXPECT_EQ(w.count(), 1 + 2 * kDepth + 2u);
    for (size_t i = 1; i <= kDepth; ++i) {
      ASSERT_EQ((w.entries[{i, "d", true}]), 1) << i;
      ASSERT_EQ((w.entries[{i, "f", false}]), 1) << i;
    }
    std::string leaf = root;
    for (size_t i = 1; i < kDepth; ++i) leaf += "/d";
    EXPECT_EQ(w.paths[leaf + "/f"], std::pair(kDepth, false));
    EXPECT_TRUE(w.paths.contains(root + "/side/fifo"));
    EXPECT_FALSE(w.paths.contains(root + "/side/up"));  // links are neither visited nor followed
    EXPECT_EQ(w.count(), w.entries.size());  // each once
  }
  Walk shallow(1);
  shallow.run(root, 2);
  EXPECT_EQ(shallow.count(), 7u);  // the root; f, d, side; d/f, d/d, side/fifo
}

// A folder the walk closed on the way down is opened again through ".." of
// its child only if it is still that child's parent: a folder moved meanwhile
// cuts the walk short with a failure naming the place, never leading it
// outside the tree.
TEST(TreeWalk, MovedFolderCutsTheWalkShort) {
  DeepDir deep;
  const std::string root = deep / "t";
  ASSERT_EQ(::mkdir(root.c_str(), 0755), 0);
  Fd top(::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  ASSERT_TRUE(chain(top.get(), 1200));
  const std::string outside = deep / "outside";
  ASSERT_EQ(::mkdir(outside.c_str(), 0755), 0);
  ASSERT_EQ(::mkdir((outside + "/never").c_str(), 0755), 0);
  Walk w(1);
  bool moved = false;
  w.recorders[0]->onFolder = [&](const TreeEntry& e) {
    if (moved || e.depth != 1100) return;
    // Folder 10 of the chain (long closed) now lives outside the tree.
    moved = ::renameat(top.get(), "d/d/d/d/d/d/d/d/d/d", AT_FDCWD, (outside + "/moved").c_str()) == 0;
  };
  w.run(root);
  ASSERT_TRUE(moved);
  ASSERT_EQ(w.failures.size(), 1u);
  EXPECT_EQ(w.failures[0], "walk of " + root + "/d/d/d/d/d/d/d/d/d cut short: a folder below it was moved during the walk");
  EXPECT_FALSE(w.paths.contains(outside + "/never"));
  for (const auto& [path, what] : w.paths) EXPECT_TRUE(path.starts_with(root)) << path;
}

// A walker whose visitor runs out of memory stops with a failure that says
// so; the process goes on and the walk ends (the others do not wait for it).
TEST(TreeWalk, OutOfMemoryStopsOneWalkerOnly) {
  TestDir dir;
  for (int i = 0; i < 20; ++i) ASSERT_EQ(::mkdir((dir / ("f" + std::to_string(i))).c_str(), 0755), 0);
  for (int walkers : {1, 4}) {
    SCOPED_TRACE(walkers);
    Walk w(walkers);
    std::atomic<bool> thrown = false;
    for (auto& r : w.recorders) {
      r->onFolder = [&](const TreeEntry& e) {
        if (e.depth == 1 && !thrown.exchange(true)) throw std::bad_alloc();
      };
    }
    w.run(dir.path());
    ASSERT_EQ(w.failures.size(), 1u);
    EXPECT_EQ(w.failures[0], "out of memory while walking " + dir.path() + "; part of it was not walked");
  }
}

TEST(TreeWalk, RootMayNotBeALink) {
  TestDir dir;
  ASSERT_EQ(::mkdir((dir / "real").c_str(), 0755), 0);
  ASSERT_EQ(::symlink("real", (dir / "link").c_str()), 0);
  Walk w(2);
  w.run(dir / "link");
  EXPECT_EQ(w.count(), 0u);
  ASSERT_EQ(w.failures.size(), 1u);
  EXPECT_TRUE(w.failures[0].starts_with("open " + (dir / "link") + ": ")) << w.failures[0];
}

}  // namespace

}  // namespace brindle::fileserver
