#include "generate/acls.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "common/process.h"
#include "generate/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// The extended entries and the others entry of a path, one per line, without
// the comment header and the mask, which the tool computes.
std::string acl(const std::string& path) {
  RunOptions options;
  options.output = RunOptions::Output::Stdout;
  RunResult r = runProgram({"getfacl", "-p", "-c", "--", path}, options);
  if (!r.status) return "getfacl failed";
  std::string out;
  size_t pos = 0;
  while (pos < r.output.size()) {
    size_t lf = r.output.find('\n', pos);
    if (lf == std::string::npos) lf = r.output.size();
    const std::string line = r.output.substr(pos, lf - pos);
    pos = lf + 1;
    if (line.empty() || line.starts_with("user::") || line.starts_with("group::") || line.find("mask::") != line.npos ||
        line.starts_with("default:user::") || line.starts_with("default:group::") ||
        line.starts_with("default:other::")) {
      continue;
    }
    out += line + "\n";
  }
  return out;
}

class ApplyACLs : public ::testing::Test {
 protected:
  TempDir dir;
  fsSettings settings;

  void SetUp() override {
    if (::geteuid() != 0) GTEST_SKIP() << "setting ACLs for other users needs root";
  }
  void add(std::string path, Values values) {
    values["PATH"] = std::move(path);
    settings.shares.push_back(share{"s" + std::to_string(settings.shares.size()), std::move(values)});
  }
};

TEST_F(ApplyACLs, EntriesReplaceOldOnesAndReachTheTree) {
  const std::string a = dir / "a";
  fs::create_directories(a + "/sub");
  ASSERT_TRUE(fsCommand("setfacl", {"-m", "u:nobody:rwx", a + "/sub"}));
  add(a, {{"READ", "daemon @users"}, {"WRITE", "@nogroup"}, {"GUEST", "read"}});
  add(dir / "missing", {{"READ", "daemon"}});
  add(dir / "file", {});
  ASSERT_TRUE(fsCommand("touch", {dir / "file"}));

  auto st = applyACLs(settings);
  ASSERT_TRUE(st) << st.error().message();
  const std::string expected =
      "user:daemon:r-x\ngroup:users:r-x\ngroup:nogroup:rwx\nother::r-x\n"
      "default:user:daemon:r-x\ndefault:group:users:r-x\ndefault:group:nogroup:rwx\n";
  EXPECT_EQ(acl(a), expected);
  EXPECT_EQ(acl(a + "/sub"), expected);  // the hand-made entry for nobody is gone
  EXPECT_FALSE(fs::exists(dir / "missing"));
  EXPECT_EQ(acl(dir / "file"), "other::r--\n");  // untouched
}

TEST_F(ApplyACLs, ClosedShareGetsOthersNone) {
  const std::string a = dir / "a";
  fs::create_directories(a);
  add(a, {{"GUEST", "Read"}});
  ASSERT_TRUE(applyACLs(settings));
  EXPECT_EQ(acl(a), "other::---\n");
}

TEST_F(ApplyACLs, Errors) {
  const std::string a = dir / "a", b = dir / "b";
  fs::create_directories(a);
  fs::create_directories(b);
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, Values>> shares;
    std::string error;
  };
  const std::vector<Case> cases = {
      {"lone at sign", {{a, {{"READ", "@"}}}}, R"(invalid principal "@")"},
      {"slash in group", {{a, {{"WRITE", "daemon @bad/name"}}}}, R"(invalid principal "@bad/name")"},
      {"path error replaces collected failures",
       {{a, {{"READ", "no-such-user-x1"}}}, {"/etc", {}}},
       "refusing to share a system directory: /etc"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    settings.shares.clear();
    for (const auto& [path, values] : c.shares) add(path, values);
    auto st = applyACLs(settings);
    ASSERT_FALSE(st);
    EXPECT_EQ(st.error().message(), c.error);
  }

  // A failing run is collected and the next share is still handled.
  settings.shares.clear();
  add(a, {{"READ", "no-such-user-x1"}});
  add(b, {{"READ", "daemon"}});
  auto st = applyACLs(settings);
  ASSERT_FALSE(st);
  // Only the second run fails: the folder keeps its base permissions alone.
  EXPECT_TRUE(st.error().message().starts_with("setfacl: exit status 2: setfacl: ")) << st.error().message();
  EXPECT_EQ(st.error().message().find('\n'), std::string::npos) << st.error().message();
  EXPECT_EQ(acl(a), "other::r-x\n");
  EXPECT_EQ(acl(b), "user:daemon:r-x\nother::---\ndefault:user:daemon:r-x\n");
}

}  // namespace
