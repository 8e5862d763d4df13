// Refusals of the share commands (all before any file is written) and the
// shares table.
#include "store/share_commands.h"

#include <gtest/gtest.h>

namespace brindle::fileserver {

namespace {

// Every case here fails or only reads: the apply step must not run.
const ApplyStep kNoApply = [](const fsSettings&) -> Status { return fail("applied"); };

// One share, served over SMB with guest read. Each case starts from a fresh copy, so nothing one
// case does can carry into the next.
fsSettings fixture() {
  fsSettings s;
  s.shares.push_back({"media", {{"PATH", "/srv/media"}, {"SMB", "yes"}, {"NFS", "no"}, {"GUEST", "read"}}});
  return s;
}

}  // namespace

// Every case must fail and leave the one share in place. Except for one message, each case must
// also leave the share's values as they were. kNoApply itself fails with "applied", so a case that
// got as far as the apply step would report that message instead of the expected one.
TEST(ChangeShare, RefusesBeforeWriting) {
  struct Case {
    std::string action;
    std::vector<std::string> args;
    std::string message;
  };
  // These are copies of kAddUsage and kShareUsage, which sit in an unnamed namespace of
  // share_commands.cpp and so cannot be referred to here.
  const std::string addUsage = "share already exists or invalid arguments; use share-add <name> <path> [smb|nfs|both]";
  const std::string usage = "usage: brindle fileserver share <name> [show | set <key> <value>]";
  // {"media", "/srv/other"} meets the existing share in addShare's first test and gets the add
  // usage. "/srv/../usr/local/data" is cleaned to /usr/local/data before the system-directory
  // check, which is why that path appears in the message. "Media" is unknown even though "media"
  // exists. A "set" with three or five words fails the four-argument test and gets the share
  // usage. Errors echo the key as typed, as in "invalid value for Guest". "root 0" stops at the
  // numeric-id test before any account lookup.
  const Case cases[] = {
      {"share-add", {}, "invalid share name"},
      {"share-add", {std::string(32, 'a'), "/srv/x"}, "invalid share name"},
      {"share-add", {".hidden", "/srv/x"}, "invalid share name"},
      {"share-add", {"-x", "/srv/x"}, "invalid share name"},
      {"share-add", {"media", "/srv/other"}, addUsage},
      {"share-add", {"new"}, addUsage},
      {"share-add", {"new", "/srv/x", "smb", "extra"}, addUsage},
      {"share-add", {"new", "data/x"}, "share path must be an absolute path"},
      {"share-add", {"new", ""}, "share path must be an absolute path"},
      {"share-add", {"new", "/etc/samba"}, "refusing to share a system directory: /etc/samba"},
      {"share-add", {"new", "/srv/../usr/local/data"}, "refusing to share a system directory: /usr/local/data"},
      {"share-add", {"new", "/srv/.."}, "refusing to share the root directory"},
      {"share-add", {"new", "/srv/x", "ftp"}, "protocol must be smb, nfs or both"},
      {"share-add", {"new", "/srv/x", "SMB"}, "protocol must be smb, nfs or both"},
      {"share-remove", {"other"}, "unknown share \"other\""},
      {"share", {"Media"}, "unknown share \"Media\""},
      {"share", {"media", "shown"}, usage},
      {"share", {"media", "show", "x"}, usage},
      {"share", {"media", "set", "guest"}, usage},
      {"share", {"media", "put", "guest", "no"}, usage},
      {"share", {"media", "set", "guest", "no", "x"}, usage},
      {"share", {"media", "set", "guest", "yes"}, "invalid value for guest"},
      {"share", {"media", "set", "Guest", "Read"}, "invalid value for Guest"},
      {"share", {"media", "set", "smb", "Yes"}, "invalid value for smb"},
      {"share", {"media", "set", "browseable", ""}, "invalid value for browseable"},
      {"share", {"media", "set", "recycle", "maybe"}, "invalid value for recycle"},
      {"share", {"media", "set", "nfs_squash", "nobody"}, "invalid value for nfs_squash"},
      {"share", {"media", "set", "path", "/srv/y"}, "unknown share setting \"path\""},
      {"share", {"media", "set", "owner", "x"}, "unknown share setting \"owner\""},
      {"share", {"media", "set", "read", "@"}, "unknown principal \"@\""},
      {"share", {"media", "set", "write", "root @@root"}, "unknown principal \"@@root\""},
      {"share", {"media", "set", "write", "-root"}, "unknown principal \"-root\""},
      {"share", {"media", "set", "read", "root no-such-user-xyz"}, "unknown principal \"no-such-user-xyz\""},
      {"share", {"media", "set", "read", "@no-such-group-xyz"}, "unknown principal \"@no-such-group-xyz\""},
      {"share", {"media", "set", "read", "root 0"}, "principal \"0\" is a numeric id, not a name"},
      {"share", {"media", "set", "write", "@0 root"}, "principal \"@0\" is a numeric id, not a name"},
      {"share", {"media", "set", "nfs-clients", "10.0.0.0/24:rw host:RW"}, "invalid NFS client \"host:RW\""},
      {"share", {"media", "set", "comment", "say \"hi\""}, "invalid value for COMMENT"},
      {"share", {"media", "set", "comment", "a\\"}, "comment must not end in a backslash"},
      {"share", {"media", "set", "Comment", "a\\ \t"}, "Comment must not end in a backslash"},
      {"share", {"media", "set", "macos", "Yes"}, "invalid value for macos"},
      {"share", {"media", "set", "timemachine", "on"}, "invalid value for timemachine"},
      {"share", {"media", "set", "timemachine-size", "500"},
       "invalid Time Machine size \"500\": a whole number followed by K, M, G, T or P (such as 500G), or empty for "
       "no limit"},
      {"share", {"media", "set", "timemachine-size", "500g"},
       "invalid Time Machine size \"500g\": a whole number followed by K, M, G, T or P (such as 500G), or empty for "
       "no limit"},
      {"share", {"media", "set", "timemachine-size", "0500G"},
       "invalid Time Machine size \"0500G\": a whole number followed by K, M, G, T or P (such as 500G), or empty "
       "for no limit"},
      {"share", {"media", "set", "timemachine-size", "1.5T"},
       "invalid Time Machine size \"1.5T\": a whole number followed by K, M, G, T or P (such as 500G), or empty for "
       "no limit"},
      {"share", {"media", "set", "timemachine-size", "G"},
       "invalid Time Machine size \"G\": a whole number followed by K, M, G, T or P (such as 500G), or empty for "
       "no limit"},
      {"share", {"media", "set", "timemachine-size", " 500G"},
       "invalid Time Machine size \" 500G\": a whole number followed by K, M, G, T or P (such as 500G), or empty for "
       "no limit"},
  };
  for (const Case& c : cases) {
    fsSettings s = fixture();
    const fsSettings before = s;
    // No vet is passed, so READ and WRITE cases are refused by checkPrincipals alone.
    auto r = changeShare(s, c.action, c.args, kNoApply);
    const std::string what = c.action + " " + ::testing::PrintToString(c.args);
    ASSERT_FALSE(r) << what;
    EXPECT_EQ(r.error().message(), c.message) << what;
    // No share was added or removed.
    ASSERT_EQ(s.shares.size(), 1u) << what;
    if (c.message != "invalid value for COMMENT") {
      EXPECT_EQ(s.shares[0].values, before.shares[0].values) << what;
    }
  }
}

// The expected text lists every key in shareKeys order, empty values included. Each "KEY:" is
// padded to 12 columns and followed by one space. So "PATH:" (5 characters) gets 8 spaces before
// /srv/media, while "TIMEMACHINE_SIZE:" (17) is already wider than 12 and gets only the single
// space.
TEST(ChangeShare, ShowsEveryKeyInFileOrder) {
  fsSettings s = fixture();
  ::testing::internal::CaptureStdout();
  ASSERT_TRUE(changeShare(s, "share", {"media", "show"}, kNoApply));
  // Flushing before the capture ends makes sure everything printed is in the captured text.
  std::fflush(stdout);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            "PATH:        /srv/media\n"
            "COMMENT:     \n"
            "SMB:         yes\n"
            "NFS:         no\n"
            "READ:        \n"
            "WRITE:       \n"
            "GUEST:       read\n"
            "BROWSEABLE:  \n"
            "NFS_CLIENTS: \n"
            "NFS_SQUASH:  \n"
            "RECYCLE:     \n"
            "MACOS:       \n"
            "TIMEMACHINE: \n"
            "TIMEMACHINE_SIZE: \n");
}

// Columns are 14, 28 and 9 wide with one space between them. A value wider than its column, such
// as the 22-character name, is not cut and pushes the rest of its row to the right. "nfsonly"
// shows nfs alone though its SMB value is "Yes". "none" has no values, so its path and protocol
// are blank, rw and ro show "-", and guest falls back to GUEST's default, shown as no. A "no"
// value such as mac's TIMEMACHINE is left out of the extra settings.
TEST(ListShares, PadsColumnsAndFillsPlaceholders) {
  fsSettings s;
  s.shares = {
      {"media", {{"PATH", "/srv/media"}, {"SMB", "yes"}, {"NFS", "yes"}, {"GUEST", "read"}, {"READ", "bob @staff"}}},
      {"nfsonly", {{"PATH", "/srv/é"}, {"NFS", "yes"}, {"SMB", "Yes"}, {"WRITE", "alice"}, {"GUEST", "no"}}},
      {"a-very-long-share-name", {{"PATH", "/srv/a/folder/with/a/rather/long/path"}, {"SMB", "yes"}}},
      {"none", {}},
      {"mac", {{"PATH", "/srv/mac"}, {"SMB", "yes"}, {"MACOS", "yes"}, {"TIMEMACHINE", "no"}}},
      {"tm", {{"PATH", "/srv/tm"}, {"SMB", "yes"}, {"TIMEMACHINE", "yes"}, {"TIMEMACHINE_SIZE", "2T"}}},
  };
  ::testing::internal::CaptureStdout();
  listShares(s);
  std::fflush(stdout);
  // The tm row is split over two literals only to keep the source lines short; it is one output
  // line ending in "timemachine-size: 2T".
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            "SHARE          PATH                         PROTOCOL  ACCESS\n"
            "media          /srv/media                   smb+nfs   rw: -  ro: bob @staff  guest: read\n"
            "nfsonly        /srv/é                       nfs       rw: alice  ro: -  guest: no\n"
            "a-very-long-share-name /srv/a/folder/with/a/rather/long/path smb       rw: -  ro: -  guest: no\n"
            "none                                                  rw: -  ro: -  guest: no\n"
            "mac            /srv/mac                     smb       rw: -  ro: -  guest: no  macos: yes\n"
            "tm             /srv/tm                      smb       rw: -  ro: -  guest: no  timemachine: yes  "
            "timemachine-size: 2T\n");
}

}  // namespace brindle::fileserver
