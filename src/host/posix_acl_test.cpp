/*
 * Tests the access decision against a fixed ACL and the byte form against what setfacl writes on a
 * real file. It also covers the /proc fallback for reading through a folder and the parser's
 * refusal of malformed values.
 */
#include "host/posix_acl.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include "common/fd.h"
#include "common/process.h"
#include "unit/test_dir.h"

namespace brindle::fileserver {

namespace {

using T = AclEntry::Tag;
constexpr unsigned R = acl_perm::kRead, W = acl_perm::kWrite, X = acl_perm::kExecute;

// Folder owned by uid 0, group 10; alice 1001, bob 1002; team 20, staff 30.
const PosixAcl kAcl{{{T::UserObj, 0, R | W | X},
                     {T::User, 1001, R | X},
                     {T::User, 1003, R | W | X},
                     {T::GroupObj, 0, R | X},
                     {T::Group, 20, R | W | X},
                     {T::Group, 30, R | X},
                     {T::Mask, 0, R | W | X},
                     {T::Other, 0, 0}}};

TEST(DecideAccess, FollowsTheKernelsOrder) {
  struct Case {
    const char* what;
    PosixAcl acl;
    uid_t uid;
    std::vector<gid_t> gids;
    unsigned wanted;
    T tag;
    unsigned id;
    bool granted;
  };
  PosixAcl narrowMask = kAcl;
  // Index 6 is the Mask entry. Narrowing it to r-x removes write from every named user and group
  // entry, but not from the owner.
  narrowMask.entries[6].perms = R | X;
  // The owner case is granted W|X despite the narrow mask because the owner entry is unmasked. The
  // owning group case matches through the group 10 given at the call, which becomes the reported
  // id.
  const Case cases[] = {
      {"owner entry, no mask", narrowMask, 0, {10}, W | X, T::UserObj, 0, true},
      {"named user before any group", kAcl, 1001, {20}, W | X, T::User, 1001, false},
      {"named user reads", kAcl, 1001, {20}, R | X, T::User, 1001, true},
      {"group entry that grants wins", kAcl, 1002, {30, 20}, W | X, T::Group, 20, true},
      {"no matching group grants: the first one", kAcl, 1002, {30}, W | X, T::Group, 30, false},
      {"owning group matches through its gid", kAcl, 1002, {10}, R | X, T::GroupObj, 10, true},
      {"nothing matches: other", kAcl, 1002, {99}, R, T::Other, 0, false},
      {"mask cuts a named user", narrowMask, 1003, {}, W | X, T::User, 1003, false},
      {"mask cuts a group", narrowMask, 1002, {20}, W | X, T::Group, 20, false},
  };
  for (const Case& c : cases) {
    // Every case uses owner uid 0 and owning group 10.
    const AclDecision d = decideAccess(c.acl, 0, 10, c.uid, c.gids, c.wanted);
    EXPECT_EQ(d.entry.tag, c.tag) << c.what;
    EXPECT_EQ(d.entry.id, c.id) << c.what;
    EXPECT_EQ(d.granted, c.granted) << c.what;
  }
}

TEST(PermText, Letters) {
  EXPECT_EQ(permText(R | W | X), "rwx");
  EXPECT_EQ(permText(R | X), "r-x");
  EXPECT_EQ(permText(0), "---");
}

// What setfacl wrote reads as its entries, and the same entries written back
// give the kernel's bytes exactly (so that an unchanged ACL compares equal).
TEST(AclXattr, ReadsAndWritesTheKernelsForm) {
  TestDir dir;
  const std::string file = dir / "f";
  ASSERT_TRUE(fsCommand("touch", {file}));
  ASSERT_TRUE(fsCommand("chmod", {"0640", file}));
  // chmod 0640 gives owner rw- and owning group r--. setfacl sets the mask to the union of the
  // group-class entries rw, r, x and r, which is rwx.
  ASSERT_TRUE(fsCommand("setfacl", {"-m", "u:7:rw,g:9:r,u:3:x", file}));
  std::string raw;
  const ssize_t n = getAclXattr(-1, file.c_str(), false, kAccessAclXattr, raw);
  ASSERT_GT(n, 0);
  raw.resize(static_cast<size_t>(n));
  std::vector<AclEntry> entries;
  ASSERT_TRUE(parseAclXattr(raw, entries));
  // The kernel keeps named users sorted by id, so u:3 comes before u:7 though it was given last.
  const std::vector<AclEntry> want{{T::UserObj, 0, R | W}, {T::User, 3, X}, {T::User, 7, R | W},
                                   {T::GroupObj, 0, R},   {T::Group, 9, R}, {T::Mask, 0, R | W | X},
                                   {T::Other, 0, 0}};
  EXPECT_EQ(entries, want);
  EXPECT_EQ(aclXattr(entries), raw);
  auto read = readAcl(file);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->entries, want);
  // Without extended entries the mode is the ACL.
  ASSERT_TRUE(fsCommand("setfacl", {"-b", file}));
  read = readAcl(file);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->entries, aclFromMode(0640));
  // The attribute itself is gone, so the raw read returns -1.
  EXPECT_EQ(getAclXattr(-1, file.c_str(), false, kAccessAclXattr, raw), -1);
}

// Kernels without getxattrat read an entry's ACL through its folder's /proc
// path: the same bytes as through the path, and a link is not followed.
TEST(AclXattr, ThroughTheFolderWithoutGetxattrat) {
  TestDir dir;
  const std::string file = dir / "f";
  ASSERT_TRUE(fsCommand("touch", {file}));
  ASSERT_TRUE(fsCommand("setfacl", {"-m", "u:7:rw", file}));
  // l links to f; read through the folder without following it, the link has no ACL.
  ASSERT_EQ(::symlink("f", (dir / "l").c_str()), 0);
  std::string want;
  const ssize_t n = getAclXattr(-1, file.c_str(), false, kAccessAclXattr, want);
  ASSERT_GT(n, 0);
  want.resize(static_cast<size_t>(n));

  const Fd folder(::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  ASSERT_TRUE(folder.isOpen());
  // 256 bytes hold this five-entry ACL of 44 bytes with room to spare.
  std::string got(256, '\0');
  const ssize_t m = getXattrThroughProc(folder.get(), "f", kAccessAclXattr, got.data(), got.size());
  ASSERT_EQ(m, n);
  got.resize(static_cast<size_t>(m));
  EXPECT_EQ(got, want);
  EXPECT_EQ(getXattrThroughProc(folder.get(), "l", kAccessAclXattr, got.data(), got.size()), -1);
  std::string viaFolder;
  // getAclXattr through the folder uses getxattrat where the kernel has it, and the same /proc
  // path otherwise.
  ASSERT_EQ(getAclXattr(folder.get(), "f", false, kAccessAclXattr, viaFolder), n);
  // viaFolder is sized for 64 entries, so only its first n bytes are compared.
  EXPECT_EQ(viaFolder.substr(0, static_cast<size_t>(n)), want);
}

TEST(AclXattr, RefusesWhatIsNoAcl) {
  // One entry without qualifier; the last check shows it parses to the owner entry with rw-.
  const std::string entry("\x01\x00\x06\x00\xff\xff\xff\xff", 8);
  const struct {
    const char* what;
    std::string raw;
  } cases[] = {
      {"empty", ""},
      {"header cut short", std::string("\x02\x00\x00", 3)},
      {"another version", std::string("\x01\x00\x00\x00", 4) + entry},
      {"entry cut short", std::string("\x02\x00\x00\x00", 4) + entry.substr(0, 7)},
      {"unknown tag", std::string("\x02\x00\x00\x00", 4) + std::string("\x40\x00\x06\x00\x00\x00\x00\x00", 8)},
  };
  std::vector<AclEntry> out;
  for (const auto& c : cases) EXPECT_FALSE(parseAclXattr(c.raw, out)) << c.what;
  // With the version header in front, the same entry is a valid one-entry ACL.
  EXPECT_TRUE(parseAclXattr(std::string("\x02\x00\x00\x00", 4) + entry, out));
  EXPECT_EQ(out, (std::vector<AclEntry>{{T::UserObj, 0, R | W}}));
}

}  // namespace

}  // namespace brindle::fileserver
