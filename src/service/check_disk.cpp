#include "service/check_disk.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <utility>

#include "common/output.h"
#include "common/tree_walk.h"
#include "generate/acl_entries.h"
#include "host/posix_acl.h"

namespace brindle::fileserver {

namespace {

using acl_perm::kExecute;
using acl_perm::kRead;
using acl_perm::kWrite;

std::string entryText(std::string_view prefix, const char* kind, const std::string& name, unsigned perms) {
  return std::string(prefix) + kind + ":" + name + ":" + permText(perms);
}

// Compares the named, other and mask entries of one ACL. `bits` are the
// permission bits that count (files: no x, which X leaves to the file).
void compareAcl(const PosixAcl& acl, const ExpectedAcl& expected, unsigned bits, std::string_view prefix,
                AccountLookup& accounts, std::vector<std::string>& out) {
  for (const bool users : {true, false}) {
    const auto& want = users ? expected.users : expected.groups;
    const auto tag = users ? AclEntry::Tag::User : AclEntry::Tag::Group;
    const char* kind = users ? "user" : "group";
    std::map<unsigned, unsigned> have;
    for (const AclEntry& e : acl.entries) {
      if (e.tag == tag) have[e.id] = e.perms;
    }
    for (const auto& [id, perms] : have) {
      const std::string name = users ? accounts.userName(id) : accounts.groupName(id);
      auto it = want.find(id);
      if (it == want.end()) {
        out.push_back("entry " + entryText(prefix, kind, name, perms) + " is not in the settings");
      } else if ((perms & bits) != (it->second & bits)) {
        out.push_back("entry " + entryText(prefix, kind, name, perms) + " should be " +
                      permText(it->second & (bits | (perms & ~bits))));
      }
    }
    for (const auto& [id, perms] : want) {
      if (!have.contains(id)) {
        const std::string name = users ? accounts.userName(id) : accounts.groupName(id);
        out.push_back("entry " + entryText(prefix, kind, name, perms & bits) + " is missing");
      }
    }
  }
  const unsigned other = acl.perms(AclEntry::Tag::Other).value_or(0);
  if ((other & bits) != (expected.other & bits)) {
    out.push_back("entry " + std::string(prefix) + "other::" + permText(other) + " should be " +
                  std::string(prefix) + "other::" + permText(expected.other & bits));
  }
  if (const auto mask = acl.perms(AclEntry::Tag::Mask)) {
    unsigned granted = 0;
    for (const auto& [id, perms] : expected.users) granted |= perms;
    for (const auto& [id, perms] : expected.groups) granted |= perms;
    if ((granted & bits & ~*mask) != 0) {
      out.push_back("mask " + std::string(prefix) + "mask::" + permText(*mask) + " takes " +
                    permText(granted & bits & ~*mask) + " away from the named entries");
    }
  }
}

// Shown only on a terminal, and only once a walk takes a while.
class Progress {
 public:
  explicit Progress(std::string label) : label_(std::move(label)), tty_(::isatty(STDERR_FILENO) == 1) {}
  ~Progress() {
    if (shown_) writeErr("\r\033[K");
  }
  void tick(size_t files) {
    if (!tty_ || (files & 255) != 0) return;
    const auto now = std::chrono::steady_clock::now();
    if (now - start_ < std::chrono::seconds(1) || now - last_ < std::chrono::milliseconds(200)) return;
    last_ = now;
    shown_ = true;
    writeErr("\r\033[K" + label_ + ": " + std::to_string(files) + " files");
  }

 private:
  std::string label_;
  bool tty_;
  bool shown_ = false;
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
  std::chrono::steady_clock::time_point last_{};
};

// The expected access ACL of a folder: with its traverse entries.
ExpectedAcl withTraverse(const ExpectedAcl& expected, const std::string& path) {
  const auto it = expected.traverse.find(path);
  if (it == expected.traverse.end()) return expected;
  ExpectedAcl out = expected;
  for (const NamedEntry& t : it->second) (t.group ? out.groups : out.users).emplace(t.id, kExecute);
  return out;
}

}  // namespace

Result<ExpectedAcl> expectedAcl(const share& sh, AccountLookup& accounts) {
  auto grants = aclGrants(sh);
  if (!grants) return fail(grants.error());
  ExpectedAcl out;
  // Entries are set in list order, so a later grant of the same principal wins.
  for (const AclGrant& g : *grants) {
    const std::string& name = g.principal.name;
    if (g.principal.group) {
      if (auto a = accounts.group(name)) out.groups[a->gid] = grantPerms(g.write, true);
    } else {
      if (auto a = accounts.user(name)) out.users[a->uid] = grantPerms(g.write, true);
    }
  }
  out.other = otherPerms(hasGuestRead(sh), true);
  return out;
}

std::vector<std::string> aclDifferences(const std::string& path, bool folder, const ExpectedAcl& expected,
                                        AccountLookup& accounts) {
  auto access = readAcl(path);
  if (!access) return {access.error().message()};
  if (!folder) return aclDifferences(*access, nullptr, expected, accounts);
  auto defaults = readAcl(path, true);
  if (!defaults) return {defaults.error().message()};
  return aclDifferences(*access, &*defaults, expected, accounts, &path);
}

std::vector<std::string> aclDifferences(const PosixAcl& access, const PosixAcl* defaults, const ExpectedAcl& expected,
                                        AccountLookup& accounts, const std::string* path) {
  std::vector<std::string> out;
  const bool folder = defaults != nullptr;
  if (folder && path != nullptr && expected.traverse.contains(*path)) {
    compareAcl(access, withTraverse(expected, *path), kRead | kWrite | kExecute, "", accounts, out);
  } else {
    compareAcl(access, expected, folder ? kRead | kWrite | kExecute : kRead | kWrite, "", accounts, out);
  }
  if (!folder) return out;
  const bool wanted = !expected.users.empty() || !expected.groups.empty();
  if (defaults->entries.empty()) {
    if (wanted) out.push_back("no default ACL: new files do not get the entries");
    return out;
  }
  compareAcl(*defaults, expected, kRead | kWrite | kExecute, "default:", accounts, out);
  return out;
}

namespace {

// The walk of one share's tree for `check`: every folder and regular file
// below the share folder, read through descriptors.
class ShareChecker : public TreeVisitor {
 public:
  using Ids = std::map<std::pair<dev_t, ino_t>, std::string>;
  ShareChecker(const std::set<std::pair<dev_t, ino_t>>& skip, const Ids& traverse, const ExpectedAcl& expected,
               bool compare, AccountLookup& accounts, const std::string& label)
      : skip_(skip), traverse_(traverse), expected_(expected), compare_(compare), accounts_(accounts), progress_(label) {}

  bool visitFolder(const TreeEntry& e) override {
    if (e.depth == 0) return true;  // the share folder is checked on its own
    if (skip_.contains({e.st->st_dev, e.st->st_ino})) return false;
    PosixAcl access, defaults;
    if (compare_) {
      auto a = readAclAt(e.fd, nullptr, false, e.st->st_mode);
      auto d = a ? readAclAt(e.fd, nullptr, true, e.st->st_mode) : a;
      if (!a || !d) {
        unreadable(e, "read ACL of ", a ? d.error() : a.error());
        return true;
      }
      access = std::move(*a);
      defaults = std::move(*d);
    }
    const auto traverse = traverse_.find({e.st->st_dev, e.st->st_ino});
    count(e, true, e.st->st_mode & 7u, access, &defaults, traverse == traverse_.end() ? nullptr : &traverse->second);
    if (compare_) compareOwner(e);
    return true;
  }

  void visitEntry(const TreeEntry& e) override {
    if (e.type != DT_REG) return;
    // The ACL read through the folder, without opening the file or following
    // a link put in its place; its other entry is the mode's other bits. Only
    // a file without extended entries needs its status for them.
    PosixAcl access;
    const ssize_t n = getAclXattr(e.dirFd, e.name, false, kAccessAclXattr, buf_);
    if (n >= 0) {
      if (!parseAclXattr(std::string_view(buf_.data(), static_cast<size_t>(n)), access.entries)) {
        return unreadable(e, "read ACL of ", EINVAL);
      }
    } else if (errno == ENOENT) {
      return;  // removed meanwhile
    } else if (errno != ENODATA && errno != ENOTSUP) {
      return unreadable(e, "read ACL of ", errno);
    } else {
      struct stat st;
      if (::fstatat(e.dirFd, e.name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno != ENOENT) unreadable(e, "stat ", errno);
        return;
      }
      if (!S_ISREG(st.st_mode)) return;
      access.entries = aclFromMode(st.st_mode);
    }
    count(e, false, access.perms(AclEntry::Tag::Other).value_or(0), access, nullptr);
  }

  void failure(const std::string&, Error e) override {
    if (result.unreadable++ < kFirstPaths) result.firstUnreadable.push_back(e.message());
  }

  WalkResult result;

 private:
  void unreadable(const TreeEntry& e, const char* what, int err) {
    const std::string path = e.path();
    failure(path, systemError(what + path, err));
  }

  void count(const TreeEntry& e, bool folder, unsigned other, const PosixAcl& access, const PosixAcl* defaults,
             const std::string* traversed = nullptr) {
    ++result.files;
    progress_.tick(result.files);
    if (compare_ && !aclDifferences(access, defaults, expected_, accounts_, traversed).empty()) {
      if (result.differing++ < kFirstPaths) result.firstDiffering.push_back(e.path());
    }
    const bool readable = (other & kRead) != 0 && (!folder || (other & kExecute) != 0);
    if (!readable && result.closedToOthers++ < kFirstPaths) result.firstClosed.push_back(e.path());
  }

  // A folder whose owner holds, through the owner's permission bits, more
  // than the settings give that user. Root is left out.
  void compareOwner(const TreeEntry& e) {
    const uid_t uid = e.st->st_uid;
    if (uid == 0) return;
    const unsigned owner = (e.st->st_mode >> 6) & 7u;
    const unsigned allowed = granted(uid) & 7u;
    if ((owner & ~allowed) == 0) return;
    if (result.overOwned++ < kFirstPaths) {
      result.firstOverOwned.push_back(e.path() + " (" + accounts_.userName(uid) + ": " + permText(owner) +
                                      ", the settings give " + permText(allowed) + ")");
    }
  }

  // What the settings give a user: a named entry of theirs, else the entries
  // of their groups, else what everybody else gets.
  unsigned granted(uid_t uid) {
    if (auto it = expected_.users.find(uid); it != expected_.users.end()) return it->second;
    if (auto known = grants_.find(uid); known != grants_.end()) return known->second;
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

  const std::set<std::pair<dev_t, ino_t>>& skip_;
  const Ids& traverse_;  // folders with traverse entries, by identity: their names as the settings give them
  const ExpectedAcl& expected_;
  const bool compare_;
  AccountLookup& accounts_;
  Progress progress_;
  std::map<uid_t, unsigned> grants_;
  std::string buf_;
};

}  // namespace

WalkResult walkShare(const std::string& root, const std::set<std::string>& skip, const ExpectedAcl& expected,
                     bool compare, size_t maxDepth, AccountLookup& accounts, const std::string& label) {
  // Other shares' folders, known by their identity wherever the walk meets them.
  std::set<std::pair<dev_t, ino_t>> skipIds;
  for (const std::string& folder : skip) {
    struct stat st;
    if (::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) skipIds.insert({st.st_dev, st.st_ino});
  }
  // Folders with traverse entries, known by identity too (a walk builds no
  // paths but for messages).
  ShareChecker::Ids traverseIds;
  for (const auto& [folder, entries] : expected.traverse) {
    struct stat st;
    if (::lstat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) traverseIds.emplace(std::pair{st.st_dev, st.st_ino}, folder);
  }
  // One walker: the first paths named stay those of the folders' own order.
  ShareChecker checker(skipIds, traverseIds, expected, compare, accounts, label);
  walkTree(root, {&checker}, maxDepth);
  return std::move(checker.result);
}

}  // namespace brindle::fileserver
