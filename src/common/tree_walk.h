// Walks a folder and everything below it through descriptors: each entry is
// reached from the open folder that holds it, so symbolic links are never
// followed, any depth is reached (no path grows with the depth), and the time
// is in proportion to the entries whatever the tree's shape. No recursion:
// each walker keeps an explicit stack of folders, of which only the deepest
// few stay open; a folder closed on the way down is opened again through
// ".." of its child and known again by its device and inode.
//
// The folders of a tree are shared out among a few threads, one visitor per
// thread: a walker that runs out of work takes the next folder another
// walker reaches.
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/error.h"

namespace brindle::fileserver {

// A folder on the way from the walk's root to an entry. The names are kept
// once per folder and shared, so that a path is built only for a message.
struct PathNode {
  std::shared_ptr<const PathNode> parent;
  std::string name;  // the root's node holds the whole path of the root
};

// The path of `name` in the folder `node` (or of the folder itself when
// `name` is empty).
std::string pathOf(const PathNode& node, std::string_view name = {});

// One entry met on the walk.
struct TreeEntry {
  int dirFd = -1;                // the open folder that holds it; -1 for the root
  const char* name = "";         // its name there; "" for the root
  const PathNode* in = nullptr;  // that folder; for the root, the root itself
  unsigned char type = 0;        // DT_DIR, DT_REG, DT_FIFO, ... (never DT_LNK)
  size_t depth = 0;              // 0 for the root
  // Folders only: opened for reading without following a link, and its status.
  int fd = -1;
  const struct stat* st = nullptr;

  std::string path() const;  // for messages
};

class TreeVisitor {
 public:
  virtual ~TreeVisitor() = default;
  // A folder (the root first); true to walk what it holds.
  virtual bool visitFolder(const TreeEntry& e) = 0;
  // Anything else but a symbolic link.
  virtual void visitEntry(const TreeEntry& e) = 0;
  // A part of the tree the walk could not read, at `path`; the error names it.
  virtual void failure(const std::string& path, Error e) = 0;
};

// Walks `root` (which must not be a symbolic link, nor pass through one) to
// `maxDepth` (the root's entries are at depth 1), on one thread per visitor;
// the first visitor runs on the calling thread. Failures go to the visitors;
// the walk goes on after them. A thread that runs out of memory stops with a
// failure that says so (the folders it held are not walked) instead of
// ending the process; the others walk on.
void walkTree(const std::string& root, const std::vector<TreeVisitor*>& visitors, size_t maxDepth = SIZE_MAX);

// The number of walkers worth running for a tree: one per processor, at most
// four.
int treeWalkers();

}  // namespace brindle::fileserver
