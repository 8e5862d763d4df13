/*
 * Converts POSIX ACLs between the kernel's extended-attribute bytes and AclEntry lists, reads them
 * from files, and applies the kernel's access check. Reads go through getAclXattr, which picks
 * fgetxattr, the folder-relative getInFolder or a path call, and grows its buffer until the value
 * fits. aclOf then turns the result, or a missing attribute, into a PosixAcl. decideAccess works
 * on a PosixAcl alone, so it serves ACLs read from disk and ACLs built in memory alike.
 */
#include "host/posix_acl.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <iterator>

#include "common/fd.h"

namespace brindle::fileserver {

namespace {

// The kernel's form: a 4-byte version (2), then 8 bytes per entry: tag (16
// bits), permissions (16 bits) and id (32 bits), little-endian, the id of an
// entry without qualifier all ones.
constexpr uint32_t kXattrVersion = 2;
// Written as the id of entries without qualifier; parsing ignores their id and stores 0.
constexpr uint32_t kNoId = 0xffffffffu;
// A value's position in this table is the AclEntry::Tag it maps to, in both directions.
constexpr uint16_t kTagValues[] = {0x01, 0x02, 0x04, 0x08, 0x10, 0x20};  // by AclEntry::Tag

uint32_t load(const char* p, int bytes) {
  uint32_t v = 0;
  // Reads from the highest byte down, so the first byte ends up least significant: little-endian.
  for (int i = bytes - 1; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(p[i]);
  return v;
}

void store(std::string& out, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>(v >> (8 * i) & 0xff);
}

bool hasQualifier(AclEntry::Tag t) { return t == AclEntry::Tag::User || t == AclEntry::Tag::Group; }

}  // namespace

std::optional<unsigned> PosixAcl::perms(AclEntry::Tag tag) const {
  for (const AclEntry& e : entries) {
    if (e.tag == tag) return e.perms;
  }
  return std::nullopt;
}

bool parseAclXattr(std::string_view raw, std::vector<AclEntry>& out) {
  out.clear();
  // The value must be a 4-byte header plus whole 8-byte entries: 20 bytes hold two entries, and 19
  // bytes are refused.
  if (raw.size() < 4 || (raw.size() - 4) % 8 != 0 || load(raw.data(), 4) != kXattrVersion) return false;
  for (size_t at = 4; at < raw.size(); at += 8) {
    const uint32_t tag = load(raw.data() + at, 2);
    const auto* found = std::find(std::begin(kTagValues), std::end(kTagValues), tag);
    if (found == std::end(kTagValues)) return false;
    AclEntry e{static_cast<AclEntry::Tag>(found - std::begin(kTagValues))};
    // Only the three rwx bits of the 16-bit permission field are kept.
    e.perms = load(raw.data() + at + 2, 2) & 7u;
    e.id = hasQualifier(e.tag) ? load(raw.data() + at + 4, 4) : 0;
    out.push_back(e);
  }
  return true;
}

std::string aclXattr(const std::vector<AclEntry>& entries) {
  std::string out;
  out.reserve(4 + 8 * entries.size());
  store(out, kXattrVersion, 4);
  for (const AclEntry& e : entries) {
    store(out, kTagValues[static_cast<int>(e.tag)], 2);
    store(out, e.perms, 2);
    store(out, hasQualifier(e.tag) ? e.id : kNoId, 4);
  }
  return out;
}

std::vector<AclEntry> aclFromMode(mode_t mode) {
  // Mode 0640 gives owner 6 (rw-), owning group 4 (r--) and other 0, with no mask entry.
  return {{AclEntry::Tag::UserObj, 0, (mode >> 6) & 7u},
          {AclEntry::Tag::GroupObj, 0, (mode >> 3) & 7u},
          {AclEntry::Tag::Other, 0, mode & 7u}};
}

namespace {

// The ACL from what the read gave: no attribute means the mode's ACL (or no
// default ACL).
std::expected<PosixAcl, int> aclOf(ssize_t n, const std::string& buf, bool defaultAcl, mode_t mode) {
  PosixAcl out;
  if (n < 0) {
    // No attribute, or a file system without ACLs, is not an error: an access ACL comes from the
    // mode, and a default ACL stays empty.
    if (errno != ENODATA && errno != ENOTSUP) return std::unexpected(errno);
    if (!defaultAcl) out.entries = aclFromMode(mode);
    return out;
  }
  // Only the n bytes the read returned are parsed, since buf is usually larger.
  if (!parseAclXattr(std::string_view(buf.data(), static_cast<size_t>(n)), out.entries)) return std::unexpected(EINVAL);
  return out;
}

}  // namespace

namespace {

// getxattrat (Linux 6.13): an attribute of a name in an open folder, read
// without opening the entry. Older kernels get the same through the folder's
// /proc path, which costs a longer lookup.
#ifdef SYS_getxattrat
constexpr long kGetxattrat = SYS_getxattrat;
#else
constexpr long kGetxattrat = 464;
#endif
struct XattrArgs {
  uint64_t value;
  uint32_t size;
  uint32_t flags;
};
// Shared by all threads: the first ENOSYS switches every later call to the /proc path. The flag
// only goes from false to true.
std::atomic<bool> hasNoGetxattrat{false};

ssize_t getInFolder(int dirFd, const char* entry, const char* name, char* b, size_t size) {
  if (!hasNoGetxattrat.load(std::memory_order_relaxed)) {
    XattrArgs args{reinterpret_cast<uintptr_t>(b), static_cast<uint32_t>(size), 0};
    const long n = ::syscall(kGetxattrat, dirFd, entry, AT_SYMLINK_NOFOLLOW, name, &args, sizeof args);
    // Any result other than ENOSYS, success or error, is the answer; only a missing system call
    // falls back.
    if (n >= 0 || errno != ENOSYS) return n;
    hasNoGetxattrat.store(true, std::memory_order_relaxed);
  }
  return getXattrThroughProc(dirFd, entry, name, b, size);
}

}  // namespace

ssize_t getXattrThroughProc(int dirFd, const char* entry, const char* name, char* b, size_t size) {
  const std::string proc = procFdPath(dirFd) + "/" + entry;
  return ::lgetxattr(proc.c_str(), name, b, size);
}

ssize_t getAclXattr(int fd, const char* path, bool follow, const char* name, std::string& buf) {
  auto get = [&](char* b, size_t size) {
    if (fd >= 0) return path == nullptr ? ::fgetxattr(fd, name, b, size) : getInFolder(fd, path, name, b, size);
    return follow ? ::getxattr(path, name, b, size) : ::lgetxattr(path, name, b, size);
  };
  // Starts with room for 64 entries, 516 bytes, before any size query.
  if (buf.size() < 4 + 8 * 64) buf.resize(4 + 8 * 64);
  for (;;) {
    const ssize_t n = get(buf.data(), buf.size());
    if (n >= 0 || errno != ERANGE) return n;
    // A null buffer asks for the current size. The extra 64 bytes leave room if the ACL grows
    // before the next read, and the loop retries if it still does not fit.
    const ssize_t size = get(nullptr, 0);  // a long ACL: ask its size
    if (size < 0) return size;
    buf.resize(static_cast<size_t>(size) + 64);
  }
}

Result<PosixAcl> readAcl(const std::string& path, bool defaultAcl) {
  struct stat st;
  // stat follows links, as the getxattr below does, so the mode fallback belongs to the same file
  // as the attribute.
  if (::stat(path.c_str(), &st) != 0) return fail(systemError("read ACL of " + path, errno));
  std::string buf;
  const char* name = defaultAcl ? kDefaultAclXattr : kAccessAclXattr;
  const ssize_t n = getAclXattr(-1, path.c_str(), true, name, buf);
  auto acl = aclOf(n, buf, defaultAcl, st.st_mode);
  if (!acl) return fail(systemError("read ACL of " + path, acl.error()));
  return std::move(*acl);
}

std::expected<PosixAcl, int> readAclAt(int fd, const char* path, bool defaultAcl, mode_t mode) {
  std::string buf;
  const char* name = defaultAcl ? kDefaultAclXattr : kAccessAclXattr;
  const ssize_t n = getAclXattr(fd, path, false, name, buf);
  return aclOf(n, buf, defaultAcl, mode);
}

std::string permText(unsigned perms) {
  std::string s = "---";
  if (perms & acl_perm::kRead) s[0] = 'r';
  if (perms & acl_perm::kWrite) s[1] = 'w';
  if (perms & acl_perm::kExecute) s[2] = 'x';
  return s;
}

AclDecision decideAccess(const PosixAcl& acl, uid_t owner, gid_t group, uid_t uid, const std::vector<gid_t>& gids,
                         unsigned wanted) {
  const std::optional<unsigned> mask = acl.perms(AclEntry::Tag::Mask);
  auto decided = [&](const AclEntry& e, bool masked) {
    AclDecision d;
    d.entry = e;
    d.mask = masked ? mask : std::nullopt;
    d.perms = d.mask ? e.perms & *d.mask : e.perms;
    d.granted = (d.perms & wanted) == wanted;
    return d;
  };

  for (const AclEntry& e : acl.entries) {
    // The owner entry is checked first and is never cut by the mask.
    if (e.tag == AclEntry::Tag::UserObj && uid == owner) return decided(e, false);
  }
  for (const AclEntry& e : acl.entries) {
    if (e.tag == AclEntry::Tag::User && e.id == uid) return decided(e, true);
  }
  std::optional<AclDecision> first;
  for (const AclEntry& e : acl.entries) {
    const bool owning = e.tag == AclEntry::Tag::GroupObj;
    if (!owning && e.tag != AclEntry::Tag::Group) continue;
    const gid_t gid = owning ? group : e.id;
    if (std::find(gids.begin(), gids.end(), gid) == gids.end()) continue;
    // The owning group entry is reported with the owning gid filled in, so callers can name the
    // group.
    AclDecision d = decided(owning ? AclEntry{e.tag, gid, e.perms} : e, true);
    // Example: with gids {30, 20} and wanted W|X, group 30 gives r-x and is kept as the first
    // match; group 20 gives rwx and is returned.
    if (d.granted) return d;
    if (!first) first = d;
  }
  if (first) return *first;
  for (const AclEntry& e : acl.entries) {
    if (e.tag == AclEntry::Tag::Other) return decided(e, false);
  }
  // An ACL without an other entry denies, with no permissions.
  AclDecision none;
  none.entry = AclEntry{AclEntry::Tag::Other};
  return none;
}

}  // namespace brindle::fileserver
