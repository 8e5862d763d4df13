#include "common/files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

TEST(CleanPath, ResolvesLexically) {
  const struct {
    const char *in, *want;
  } cases[] = {
      {"/srv/data/", "/srv/data"}, {"//srv//data", "/srv/data"}, {"/srv/./data/.", "/srv/data"},
      {"/srv/x/../data", "/srv/data"}, {"/..", "/"}, {"/../etc", "/etc"}, {"/", "/"},
      {"data/x", "data/x"}, {"../a", "../a"}, {"", "."},
  };
  for (const auto& c : cases) EXPECT_EQ(cleanPath(c.in), c.want) << c.in;
  EXPECT_EQ(dirName("/srv/data"), "/srv");
  EXPECT_EQ(dirName("/srv"), "/");
  EXPECT_EQ(baseName("/usr/lib/x/module"), "module");
  EXPECT_EQ(baseName("module"), "module");
  EXPECT_EQ(joinPath("/usr/lib/brindle/", "modules/firewall/module"), "/usr/lib/brindle/modules/firewall/module");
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
  EXPECT_TRUE(checkProtected(dir + "/missing"));
  EXPECT_TRUE(checkProtected("/dev/null"));  // left to the reader, which refuses it
  if (::geteuid() == 0) {
    ::chmod(file.c_str(), 0644);
    ASSERT_EQ(::chown(file.c_str(), 65534, 65534), 0);
    auto st = checkProtected(file);
    ASSERT_FALSE(st);
    EXPECT_EQ(st.error().message(), file + " is not owned by root; fix it with: chown root:root " + file);
  }
  ::unlink(file.c_str());
  ::rmdir(dir.c_str());
}
