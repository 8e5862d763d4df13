#include "service/check_disk.h"

#include <unistd.h>

#include <chrono>
#include <filesystem>

#include "common/output.h"
#include "common/posix_acl.h"
#include "generate/acl_entries.h"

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
  out.other = otherPerms(guestReads(sh), true);
  return out;
}

std::vector<std::string> aclDifferences(const std::string& path, bool folder, const ExpectedAcl& expected,
                                        AccountLookup& accounts) {
  std::vector<std::string> out;
  auto access = readAcl(path);
  if (!access) return {access.error().message()};
  compareAcl(*access, folder ? withTraverse(expected, path) : expected, folder ? kRead | kWrite | kExecute : kRead | kWrite,
             "", accounts, out);
  if (!folder) return out;

  auto defaults = readAcl(path, true);
  if (!defaults) return {defaults.error().message()};
  const bool wanted = !expected.users.empty() || !expected.groups.empty();
  if (defaults->entries.empty()) {
    if (wanted) out.push_back("no default ACL: new files do not get the entries");
    return out;
  }
  compareAcl(*defaults, expected, kRead | kWrite | kExecute, "default:", accounts, out);
  return out;
}

WalkResult walkShare(const std::string& root, const std::set<std::string>& skip, const ExpectedAcl& expected,
                     bool compare, size_t maxDepth, AccountLookup& accounts, const std::string& label) {
  namespace fs = std::filesystem;
  WalkResult result;
  Progress progress(label);
  std::error_code ec;
  fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, ec);
  for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    const fs::directory_entry& entry = *it;
    const std::string path = entry.path().string();
    std::error_code statError;
    const fs::file_status st = entry.symlink_status(statError);
    if (statError || fs::is_symlink(st)) continue;
    const bool folder = fs::is_directory(st);
    if (folder && skip.contains(path)) {
      it.disable_recursion_pending();
      continue;
    }
    if (folder && static_cast<size_t>(it.depth()) + 1 >= maxDepth) it.disable_recursion_pending();
    if (!folder && !fs::is_regular_file(st)) continue;
    ++result.files;
    progress.tick(result.files);

    if (compare && !aclDifferences(path, folder, expected, accounts).empty()) {
      if (result.differing++ < kFirstPaths) result.firstDiffering.push_back(path);
    }
    const fs::perms perms = st.permissions();
    const bool readable = (perms & fs::perms::others_read) != fs::perms::none &&
                          (!folder || (perms & fs::perms::others_exec) != fs::perms::none);
    if (!readable) {
      if (result.closedToOthers++ < kFirstPaths) result.firstClosed.push_back(path);
    }
  }
  return result;
}

}  // namespace brindle::fileserver
