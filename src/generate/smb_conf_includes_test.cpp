/*
 * Tests withIncludes as a pure text transform over a table of inputs, and updateIncludes against
 * real files in a scratch directory. The text cases fix where each missing include line goes: the
 * global line after the last parameter line of the first [global] section, matched without regard
 * to case, or into a new [global] section at the end; a missing shares line goes into a [global]
 * block of its own, appended after a comment line. The file tests check that the mode is kept,
 * that the ".brindle-fileserver.bak" backup is taken once, that a symbolic link stays a link while
 * its target is rewritten, and that each failure leaves the file and the directory listing as they
 * were.
 */
#include "generate/smb_conf_includes.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "common/files.h"
#include "unit/test_dir.h"

namespace brindle::fileserver {

namespace {

namespace fs = std::filesystem;

// G and S are absolute paths, as updateIncludes requires; GL and SB are the exact text expected
// for the added global line and the added shares block, so each case compares whole outputs byte
// for byte.
const std::string G = "/etc/samba/g.conf";
const std::string S = "/etc/samba/s.conf";
const std::string GL = "   include = " + G + "\n";
const std::string SB = "\n# shares of brindle-fileserver (brindle fileserver share ...)\n[global]\n   include = " + S + "\n";

TEST(WithIncludes, Texts) {
  struct Case {
    const char* name;
    std::string in, out;
  };
  const std::vector<Case> cases = {
      {"empty", "", "\n[global]\n" + GL + SB},
      {"missing file text", "[global]\n", "[global]\n\n" + GL + SB},
      {"global then another section", "[global]\n   workgroup = X\n[data]\n   path = /srv\n",
       "[global]\n   workgroup = X\n" + GL + "\n[data]\n   path = /srv\n\n" + SB},
      {"first global section only", "[Global]\n[a]\n[global]\n[b]\n", "[Global]\n" + GL + "\n[a]\n[global]\n[b]\n\n" + SB},
      {"global is last", "[homes]\n  x = 1\n [GLOBAL] \nlog level = 1", "[homes]\n  x = 1\n [GLOBAL] \nlog level = 1\n" + GL + SB},
      {"no global section", "[data]\npath = /srv\n", "[data]\npath = /srv\n\n[global]\n" + GL + SB},
      {"global missing, trailing line feeds", "[global]\n[x]\n   include = " + S + "\n\n\n\n",
       "[global]\n" + GL + "\n[x]\n   include = " + S + "\n"},
      {"shares missing", "[global]\n" + GL, "[global]\n" + GL + "\n" + SB},
      {"shares missing, no final line feed", "[global]\n   include = " + G, "[global]\n" + GL + SB},
      {"other spelling counts, in any section",
       "[global]\nINCLUDE=" + G + "\n[x]\n\tInclude  =  " + S + "\t",
       "[global]\nINCLUDE=" + G + "\n[x]\n\tInclude  =  " + S + "\t"},
      // Samba reads the "#" and what follows as part of the file name.
      {"a comment after the value does not count", "[global]\ninclude = " + G + " # ours\ninclude = " + S + " ;x\n",
       "[global]\ninclude = " + G + " # ours\ninclude = " + S + " ;x\n\n" + GL + SB},
      {"a line joined to the one before does not count",
       "[global]\n   server string = x\\\n   include = " + G + "\n   include = " + S + "\n",
       "[global]\n   server string = x\\\n   include = " + G + "\n   include = " + S + "\n\n" + GL},
      {"a comment line ending in a backslash joins nothing",
       "[global]\n# note \\\n   include = " + G + "\n   include = " + S + "\n",
       "[global]\n# note \\\n   include = " + G + "\n   include = " + S + "\n"},
      {"added lines stand apart from a line that would join them", "[global]\n   server string = x\\ \n[data]\n",
       "[global]\n   server string = x\\ \n\n" + GL + "\n[data]\n\n" + SB},
      {"added lines stand apart at the end too", "[global]\n   server string = x\\",
       "[global]\n   server string = x\\\n\n" + GL + SB},
      {"commented out does not count", "[global]\n# include = " + G + "\n; include = " + S + "\n",
       "[global]\n# include = " + G + "\n; include = " + S + "\n\n" + GL + SB},
      {"other values do not count", "[global]\ninclude = " + G + ".old\nincludes = " + S + "\n",
       "[global]\ninclude = " + G + ".old\nincludes = " + S + "\n\n" + GL + SB},
  };
  // Without the trace, a failure inside the loop would not show which case it came from.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(withIncludes(c.in, G, S), c.out);
  }
}

// write uses binary mode so the bytes land exactly as given, then sets the mode with chmod. read
// returns "<missing>" when the file cannot be read, so an absent file never equals expected text.
// mode keeps only the permission bits and gives 0 when stat fails. names lists the directory
// sorted, so a leftover temporary file or an unexpected backup makes the comparison fail.
class UpdateIncludes : public ::testing::Test {
 protected:
  TestDir dir;

  void write(const std::string& path, const std::string& text, mode_t mode) {
    std::ofstream(path, std::ios::binary) << text;
    ::chmod(path.c_str(), mode);
  }
  std::string read(const std::string& path) { return readFile(path).value_or("<missing>"); }
  mode_t mode(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
  }
  std::vector<std::string> names() {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir.path())) out.push_back(e.path().filename());
    std::sort(out.begin(), out.end());
    return out;
  }
};

// A missing file is treated like the text "[global]\n", gets mode 0644, and leaves no backup
// because there was nothing to back up.
TEST_F(UpdateIncludes, MissingFileIsCreated) {
  const std::string conf = dir / "smb.conf";
  ASSERT_TRUE(updateIncludes(conf, G, S));
  EXPECT_EQ(read(conf), "[global]\n\n" + GL + SB);
  EXPECT_EQ(mode(conf), 0644u);
  EXPECT_EQ(names(), std::vector<std::string>{"smb.conf"});
}

// The first run takes the backup and keeps 0640 on the file; the backup may have no permission
// bits beyond 0640. The second run finds both lines present, so the inode must not change.
TEST_F(UpdateIncludes, BackupOnceModeKeptSecondRunIdle) {
  const std::string conf = dir / "smb.conf";
  const std::string original = "[global]\n   workgroup = HOME\n\n[printers]\n   path = /var/spool\n";
  write(conf, original, 0640);

  ASSERT_TRUE(updateIncludes(conf, G, S));
  const std::string first = read(conf);
  EXPECT_EQ(first, withIncludes(original, G, S));
  EXPECT_EQ(mode(conf), 0640u);
  EXPECT_EQ(read(conf + ".brindle-fileserver.bak"), original);
  EXPECT_EQ(mode(conf + ".brindle-fileserver.bak") & ~0640u, 0u);

  struct stat before;
  ::stat(conf.c_str(), &before);
  ASSERT_TRUE(updateIncludes(conf, G, S));
  struct stat after;
  ::stat(conf.c_str(), &after);
  EXPECT_EQ(after.st_ino, before.st_ino);  // not rewritten
  EXPECT_EQ(read(conf), first);

  // A change after the include lines were removed by hand keeps the first backup.
  write(conf, "[global]\n", 0640);
  // Other include paths count as missing lines, so the file is rewritten, yet the backup still
  // holds the very first content.
  ASSERT_TRUE(updateIncludes(conf, "/other/g", "/other/s"));
  EXPECT_EQ(read(conf + ".brindle-fileserver.bak"), original);
  EXPECT_EQ(names(), (std::vector<std::string>{"smb.conf", "smb.conf.brindle-fileserver.bak"}));
}

// The backup lands beside the target inside "real", so the top level must hold only "real" and the
// link.
TEST_F(UpdateIncludes, SymbolicLinkReplacedAtItsTarget) {
  fs::create_directory(dir / "real");
  const std::string target = dir / "real/smb.conf";
  write(target, "[global]\n", 0600);
  fs::create_symlink("real/smb.conf", dir / "smb.conf");

  ASSERT_TRUE(updateIncludes(dir / "smb.conf", G, S));
  EXPECT_TRUE(fs::is_symlink(dir / "smb.conf"));
  EXPECT_EQ(read(target), "[global]\n\n" + GL + SB);
  EXPECT_EQ(mode(target), 0600u);
  EXPECT_EQ(read(target + ".brindle-fileserver.bak"), "[global]\n");
  EXPECT_EQ(names(), (std::vector<std::string>{"real", "smb.conf"}));
}

// The odd bytes make any rewrite that alters bytes visible. The include paths must be absolute,
// non-empty and free of line feeds; a directory or a device is refused; a path below a regular
// file fails while being resolved.
TEST_F(UpdateIncludes, FailuresLeaveTheFileAlone) {
  const std::string conf = dir / "smb.conf";
  const std::string original = "[global]\n\x01 odd bytes \xff\n";
  write(conf, original, 0644);
  struct Case {
    const char* name;
    std::string path, global, shares, error;
  };
  const std::vector<Case> cases = {
      {"relative global path", conf, "g.conf", S, "invalid Samba include path"},
      {"line feed in shares path", conf, G, "/x\n[evil]", "invalid Samba include path"},
      {"empty shares path", conf, G, "", "invalid Samba include path"},
      {"directory", dir.path(), G, S, "smb.conf must be a regular file"},
      {"device", "/dev/null", G, S, "smb.conf must be a regular file"},
      {"below a file", conf + "/x", G, S, "resolve " + conf + "/x: not a directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto st = updateIncludes(c.path, c.global, c.shares);
    ASSERT_FALSE(st);
    EXPECT_EQ(st.error().message(), c.error);
    EXPECT_EQ(read(conf), original);
    EXPECT_EQ(names(), std::vector<std::string>{"smb.conf"});
  }
}

// The existing backup holding "kept" shows that a failed run does not overwrite it.
TEST_F(UpdateIncludes, FailedReplacementKeepsOldFileAndLeavesNoTemporaryFile) {
  const std::string conf = dir / "smb.conf";
  write(conf, "[global]\n", 0644);
  write(conf + ".brindle-fileserver.bak", "kept", 0644);
  // An immutable directory refuses the temporary file, even to root.
  const int fd = ::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(fd, 0);
  int flags = 0;
  // The test is skipped where the filesystem has no inode flags or the process may not set them.
  if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) != 0) GTEST_SKIP() << "no inode flags here";
  const int immutable = flags | FS_IMMUTABLE_FL;
  if (::ioctl(fd, FS_IOC_SETFLAGS, &immutable) != 0) {
    ::close(fd);
    GTEST_SKIP() << "cannot make the directory immutable";
  }
  // The flags are restored before any assertion, since a failing ASSERT returns at once and would
  // leave a directory that TestDir cannot remove.
  auto st = updateIncludes(conf, G, S);
  ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
  ::close(fd);
  ASSERT_FALSE(st);
  EXPECT_EQ(st.error().message(), "create temporary file in " + dir.path() + ": operation not permitted");
  EXPECT_EQ(read(conf), "[global]\n");
  EXPECT_EQ(read(conf + ".brindle-fileserver.bak"), "kept");
  EXPECT_EQ(names(), (std::vector<std::string>{"smb.conf", "smb.conf.brindle-fileserver.bak"}));
}

}  // namespace

}  // namespace brindle::fileserver
