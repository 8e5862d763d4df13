// Traverse-only entries: a share folder inside another share is reached
// through the outer share's folder and the folders between. Each READ or
// WRITE principal of the inner share that those folders would stop gets an
// access entry with only x ("user:NAME:--x", "group:NAME:--x") there: it may
// pass, not list, and no file gets it.
#pragma once

#include <sys/types.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "generate/acl_walk.h"
#include "host/posix_acl.h"

namespace brindle::fileserver {

// A share as its walk sees it: the resolved folder and the entries it gives.
struct ShareTree {
  std::string folder;
  std::vector<NamedEntry> named;  // in the order they are set
  bool guest = false;
};

// What a folder keeps through a walk: its owner and owning group, and their
// permissions (the owning group's as far as the mask lets them).
struct FolderBase {
  uid_t owner = 0;
  gid_t group = 0;
  unsigned ownerPerms = 0;
  unsigned groupPerms = 0;
};

struct TraverseFacts {
  // A user's groups, primary first.
  std::function<std::vector<gid_t>(uid_t)> groupsOf;
  // A folder's owner and base permissions; nothing when it cannot be read.
  std::function<std::optional<FolderBase>(const std::string&)> folder;
};

// Folder -> its traverse entries (NamedEntry::write is unused: they hold x only).
using TraverseMap = std::map<std::string, std::vector<NamedEntry>>;

// For each share (same index), the traverse entries its walk sets: on the
// folders it walks last (its own folder and the folders below it that no
// other share's folder holds) that lie on the way to a share folder inside
// it. A principal gets no entry where the share's own entries already let it
// pass (an entry of its own would take away what a group entry gives it).
std::vector<TraverseMap> traverseEntries(const std::vector<ShareTree>& shares, const TraverseFacts& facts);

// The access ACL a walk gives a folder of `tree`, with `traverse` entries.
PosixAcl walkedFolderAcl(const ShareTree& tree, const FolderBase& base, const std::vector<NamedEntry>& traverse);

// A folder's owner and base permissions as they are on disk now.
std::optional<FolderBase> folderBaseOnDisk(const std::string& path);

// A short stable digest of a share's traverse entries, for its record.
std::string traverseDigest(const TraverseMap& entries);

}  // namespace brindle::fileserver
