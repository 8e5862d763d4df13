/*
 * Tests the path helpers as pure text functions and the file-system helpers against real files in
 * mkdtemp folders, including owner checks that run only as root.
 */
#include "common/files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "common/fd.h"

namespace brindle::fileserver {

TEST(CleanPath, ResolvesLexically) {
  const struct {
    const char *in, *want;
  } cases[] = {
      {"/srv/data/", "/srv/data"}, {"//srv//data", "/srv/data"}, {"/srv/./data/.", "/srv/data"},
      {"/srv/x/../data", "/srv/data"}, {"/..", "/"}, {"/../etc", "/etc"}, {"/", "/"},
      {"data/x", "data/x"}, {"../a", "../a"}, {"", "."},
  };
  // The last case shows an empty path cleans to ".".
  for (const auto& c : cases) EXPECT_EQ(cleanPath(c.in), c.want) << c.in;
  EXPECT_EQ(dirName("/srv/data"), "/srv");
  // The root is kept as the parent of a top-level name.
  EXPECT_EQ(dirName("/srv"), "/");
  EXPECT_EQ(baseName("/usr/lib/x/module"), "module");
  EXPECT_EQ(baseName("module"), "module");
  // The trailing slash of the folder and the added one collapse into one.
  EXPECT_EQ(joinPath("/usr/lib/brindle/", "modules/firewall/module"), "/usr/lib/brindle/modules/firewall/module");
}

TEST(InsideFolder, ElementByElement) {
  struct Case {
    const char* path;
    const char* folder;
    bool inside, sameOrInside;
  } cases[] = {
      {"/srv/a/b", "/srv/a", true, true},   {"/srv/a", "/srv/a", false, true},
      {"/srv/ab", "/srv/a", false, false},  {"/srv", "/srv/a", false, false},
      {"/srv/a", "/", true, true},          {"/", "/", false, true},
      {"/srv/a/b/c", "/srv/a", true, true}, {"/srv/b", "/srv/a", false, false},
  };
  // Each case checks both functions, so a path equal to the folder is inside for isSameOrInside
  // only.
  for (const Case& c : cases) {
    EXPECT_EQ(isInsideFolder(c.path, c.folder), c.inside) << c.path << " in " << c.folder;
    EXPECT_EQ(isSameOrInside(c.path, c.folder), c.sameOrInside) << c.path << " in " << c.folder;
  }
}

TEST(CheckProtected, RefusesFilesOthersCanChange) {
  char tmpl[] = "/tmp/brindle-protected.XXXXXX";
  const std::string dir = ::mkdtemp(tmpl);
  const std::string file = dir + "/fileserver.conf";
  ::close(::open(file.c_str(), O_WRONLY | O_CREAT, 0600));
  const struct {
    std::string path;
    mode_t mode;
    std::string error;  // empty: accepted
  } cases[] = {
      {file, 0644, ""},
      {file, 0600, ""},
      {file, 0664, file + " is writable by others than root; fix it with: chmod go-w " + file},
      {file, 0646, file + " is writable by others than root; fix it with: chmod go-w " + file},
      {dir, 0755, ""},
      {dir, 01777, dir + " is writable by others than root; fix it with: chmod go-w " + dir},
  };
  for (const auto& c : cases) {
    ::chmod(c.path.c_str(), c.mode);
    auto st = checkProtected(c.path);
    EXPECT_EQ(st ? "" : st.error().message(), c.error) << c.path << " " << std::oct << c.mode;
  }
  ::chmod(dir.c_str(), 0755);
  // A missing path passes.
  EXPECT_TRUE(checkProtected(dir + "/missing"));
  // /dev/null is a character device and so passes the check.
  EXPECT_TRUE(checkProtected("/dev/null"));  // left to the reader, which refuses it
  // Changing a file's owner to another user needs root, so this part runs only as root.
  if (::geteuid() == 0) {
    ::chmod(file.c_str(), 0644);
    // Gives the file to an owner that is neither root nor the running user.
    ASSERT_EQ(::chown(file.c_str(), 65534, 65534), 0);
    auto st = checkProtected(file);
    ASSERT_FALSE(st);
    EXPECT_EQ(st.error().message(), file + " is not owned by root; fix it with: chown root:root " + file);
  }
  ::unlink(file.c_str());
  ::rmdir(dir.c_str());
}

TEST(ReadFile, RegularFilesOnly) {
  char tmpl[] = "/tmp/brindle-read.XXXXXX";
  const std::string dir = ::mkdtemp(tmpl);
  // 200000 bytes is larger than readAll's 65536-byte buffer, so several reads are joined.
  const std::string big(200000, 'x');  // more than one read
  {
    const Fd out(::open((dir + "/big").c_str(), O_WRONLY | O_CREAT, 0600));
    ASSERT_TRUE(writeAll(out.get(), big, "big"));
  }
  ::close(::open((dir + "/empty").c_str(), O_WRONLY | O_CREAT, 0600));
  // A FIFO with no writer would block a plain open; readFile's O_NONBLOCK lets it be refused at
  // once.
  ASSERT_EQ(::mkfifo((dir + "/fifo").c_str(), 0600), 0);
  const struct {
    std::string name;
    std::string content;  // when read
    std::string error;    // when refused
    int code;
  } cases[] = {
      {"big", big, "", 0},
      {"empty", "", "", 0},
      {"missing", "", "open " + dir + "/missing: no such file or directory", ENOENT},
      {"", "", "read " + dir + "/: is a directory", EISDIR},
      {"fifo", "", dir + "/fifo: not a regular file", 0},  // refused without waiting for a writer
  };
  for (const auto& c : cases) {
    const auto got = readFile(dir + "/" + c.name);
    EXPECT_EQ(got ? *got : got.error().message(), c.error.empty() ? c.content : c.error) << c.name;
    // Also checks that errno codes survive: ENOENT for missing, EISDIR for the folder, 0 for the
    // plain refusal.
    EXPECT_EQ(got ? 0 : got.error().code(), c.code) << c.name;
  }
  std::filesystem::remove_all(dir);
}

TEST(Fd, OwnsAndMoves) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  Fd r(fds[0]);
  Fd w(fds[1]);
  // Moving leaves `w` at -1, so its destructor closes nothing.
  Fd moved = std::move(w);
  EXPECT_FALSE(w.isOpen());
  ASSERT_TRUE(writeAll(moved.get(), "through the pipe", "pipe"));
  // Closing the only write end lets readAll see end of file instead of blocking.
  moved.reset();  // the reader sees the end
  const auto got = readAll(r.get(), "pipe");
  ASSERT_TRUE(got);
  EXPECT_EQ(*got, "through the pipe");
  const int raw = r.release();
  EXPECT_FALSE(r);
  // The descriptor is still open after release, so close succeeds.
  EXPECT_EQ(::close(raw), 0) << "release gives the descriptor up without closing it";
  // The same number is now closed, so the write fails with EBADF and the message is built by
  // systemError.
  const auto bad = writeAll(raw, "x", "closed pipe");
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().message(), "write closed pipe: bad file descriptor");
}

}  // namespace brindle::fileserver
