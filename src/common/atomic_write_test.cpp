/*
 * Tests the temporary-file naming, the stale-temporary sweep and the keep-or-replace modes of the
 * atomic writer against real files in a fresh folder under /tmp. Each test builds its own `Dir`,
 * writes with the functions under test, then checks the folder's sorted listing, the file
 * contents, the mode bits and the link count. `deadPid` supplies an owner that has ended, so the
 * sweep has something to remove next to the test process's own live name.
 */
#include "common/atomic_write.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>

namespace brindle::fileserver {

namespace {

// A scratch folder that is removed, together with its plain entries, when the test ends.
struct Dir {
  std::string path;
  Dir() {
    char tmpl[] = "/tmp/brindle-atomic.XXXXXX";
    // mkdtemp replaces the X's in place, so the template must be a writable array, not a literal.
    path = ::mkdtemp(tmpl);
  }
  ~Dir() {
    // Only direct entries are unlinked, so the tests never create subfolders here.
    for (const std::string& n : names()) ::unlink((path + "/" + n).c_str());
    ::rmdir(path.c_str());
  }
  std::string operator/(const std::string& n) const { return path + "/" + n; }
  // Lists every entry except "." and "..", sorted so tests can compare the listing to a fixed
  // vector regardless of readdir order.
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    DIR* d = ::opendir(path.c_str());
    while (const dirent* e = ::readdir(d)) {
      if (std::string_view(e->d_name) != "." && std::string_view(e->d_name) != "..") out.emplace_back(e->d_name);
    }
    ::closedir(d);
    std::sort(out.begin(), out.end());
    return out;
  }
};

std::string read(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A process id that belonged to a process which has ended.
pid_t deadPid() {
  // The child exits at once and the parent reaps it, so kill(pid, 0) afterwards reports ESRCH.
  const pid_t pid = ::fork();
  if (pid == 0) ::_exit(0);
  ::waitpid(pid, nullptr, 0);
  return pid;
}

}  // namespace

TEST(TemporaryName, CarriesItsOwner) {
  // The name is prefix, decimal pid, "-", then the 12-character suffix, with nothing added or
  // checked.
  EXPECT_EQ(temporaryName(kFieldTempPrefix, 4242, "abcdefghij01"), ".brindle-fileserver-4242-abcdefghij01");
  const struct {
    const char* name;
    pid_t owner;  // 0: not a temporary file of the module
  } cases[] = {
      {".brindle-fileserver-4242-abcdefghij01", 4242},
      {".brindle-smb-7-000000000000", 7},
      {".brindle-fileserver-abcdefghij01", 0},       // no owner
      {".brindle-fileserver-0042-abcdefghij01", 0},  // not a plain number
      {".brindle-fileserver-42-abcdefghij0", 0},     // suffix too short
      {".brindle-fileserver-42-abcdefghij012", 0},   // suffix too long
      {".brindle-fileserver-42-ABCDEFGHIJ01", 0},    // other characters
      {".brindle-fileserver--42-abcdefghij01", 0},
      {".brindle-other-42-abcdefghij01", 0},
      {"smb.conf", 0},
      {".brindle-fileserver-99999999999999999999-abcdefghij01", 0},  // out of range
  };
  // value_or(0) turns a rejected name into 0, matching the table's marker for "not a temporary
  // file".
  for (const auto& c : cases) EXPECT_EQ(temporaryOwner(c.name).value_or(0), c.owner) << c.name;
}

TEST(RemoveStaleTemporaries, RemovesOnlyThoseOfEndedProcesses) {
  Dir dir;
  const pid_t dead = deadPid();
  const std::string staleField = temporaryName(kFieldTempPrefix, dead, "aaaaaaaaaaaa");
  const std::string staleSmb = temporaryName(kSambaTempPrefix, dead, "bbbbbbbbbbbb");
  // Owned by the running test process, which is alive, so the sweep must keep it.
  const std::string live = temporaryName(kFieldTempPrefix, ::getpid(), "cccccccccccc");
  for (const std::string& n : {staleField, staleSmb, live, std::string(".brindle-fileserver-oldstyle0000"),
                               std::string("smb.conf")}) {
    std::ofstream(dir / n) << "x";
  }
  // The missing second folder is skipped, not reported.
  ASSERT_TRUE(removeStaleTemporaries({dir.path, dir / "missing"}));
  // ".brindle-fileserver-oldstyle0000" has no dash after the prefix, so it has no owner and is
  // left alone.
  EXPECT_EQ(dir.names(), (std::vector<std::string>{live, ".brindle-fileserver-oldstyle0000", "smb.conf"}));
}

TEST(WriteFileAtomic, KeepLeavesAnExistingTargetAndCreatesAMissingOneWhole) {
  Dir dir;
  // With keep and no target yet, the file is linked into place.
  ASSERT_TRUE(writeFileAtomic(dir / "backup", "first", 0640, kSambaTempPrefix, Existing::keep));
  EXPECT_EQ(read(dir / "backup"), "first");
  struct stat st;
  ASSERT_EQ(::stat((dir / "backup").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  // A link count of 1 shows the temporary name was unlinked after the hard link.
  EXPECT_EQ(st.st_nlink, 1u);  // the temporary name is gone

  ASSERT_TRUE(writeFileAtomic(dir / "backup", "second", 0644, kSambaTempPrefix, Existing::keep));
  // A second keep write succeeds but leaves the earlier content.
  EXPECT_EQ(read(dir / "backup"), "first");
  // The default mode renames over the existing target.
  ASSERT_TRUE(writeFileAtomic(dir / "backup", "third", 0644, kSambaTempPrefix));
  EXPECT_EQ(read(dir / "backup"), "third");
  // No temporary file remains after any of the three writes.
  EXPECT_EQ(dir.names(), std::vector<std::string>{"backup"});
}

}  // namespace brindle::fileserver
