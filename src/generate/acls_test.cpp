#include "generate/acls.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <tuple>

#include "common/process.h"
#include "common/utf8.h"
#include "unit/test_dir.h"

namespace brindle::fileserver {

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
  TestDir dir;
  TestDir state;
  fsSettings settings;

  Status applyACLs(const fsSettings& s, AclPass pass = AclPass::all) { return applyACLsWith(s, pass, state / "records"); }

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

  // An unknown principal is reported and left out; the others get their
  // entries and the next share is still handled.
  settings.shares.clear();
  ASSERT_TRUE(fsCommand("setfacl", {"-m", "u:nobody:rwx", a}));
  add(a, {{"READ", "no-such-user-x1 daemon"}, {"WRITE", "@no-such-group-x1"}});
  add(b, {{"READ", "daemon"}});
  auto st = applyACLs(settings);
  ASSERT_FALSE(st);
  EXPECT_EQ(st.error().message(),
            "unknown principal \"no-such-user-x1\" in share s0\nunknown principal \"@no-such-group-x1\" in share s0");
  EXPECT_EQ(acl(a), "user:daemon:r-x\nother::---\ndefault:user:daemon:r-x\n");
  EXPECT_EQ(acl(b), "user:daemon:r-x\nother::---\ndefault:user:daemon:r-x\n");
}

// A share inside another: its principals get x alone on the outer share's
// folder and on the folders between, never on files nor in a default ACL,
// and lose it again once the inner share no longer names them or is gone.
TEST_F(ApplyACLs, TraverseEntriesFollowTheInnerShare) {
  const std::string a = dir / "a", between = a + "/x", inner = between + "/in";
  fs::create_directories(inner);
  ASSERT_TRUE(fsCommand("touch", {between + "/f"}));
  add(inner, {{"WRITE", "bin @nogroup"}});  // listed first: order must not matter
  add(a, {{"READ", "daemon"}});
  auto pass = [&] {
    auto st = applyACLs(settings, AclPass::changed);
    ASSERT_TRUE(st) << st.error().message();
  };
  pass();
  const std::string outer = "user:daemon:r-x\nother::---\ndefault:user:daemon:r-x\n";
  const std::string passing =
      "user:daemon:r-x\nuser:bin:--x\ngroup:nogroup:--x\nother::---\ndefault:user:daemon:r-x\n";
  EXPECT_EQ(acl(a), passing);
  EXPECT_EQ(acl(between), passing);
  EXPECT_EQ(acl(between + "/f"), "user:daemon:r--\nother::---\n");
  EXPECT_EQ(acl(inner), "user:bin:rwx\ngroup:nogroup:rwx\nother::---\ndefault:user:bin:rwx\ndefault:group:nogroup:rwx\n");

  settings.shares[0].values["WRITE"] = "@nogroup";
  pass();
  const std::string groupOnly = "user:daemon:r-x\ngroup:nogroup:--x\nother::---\ndefault:user:daemon:r-x\n";
  EXPECT_EQ(acl(a), groupOnly);
  EXPECT_EQ(acl(between), groupOnly);

  // Named on the outer share: its own entry lets it pass.
  settings.shares[1].values["READ"] = "daemon @nogroup";
  pass();
  const std::string named = "user:daemon:r-x\ngroup:nogroup:r-x\nother::---\ndefault:user:daemon:r-x\ndefault:group:nogroup:r-x\n";
  EXPECT_EQ(acl(a), named);
  settings.shares[1].values["READ"] = "daemon";

  settings.shares.erase(settings.shares.begin());
  pass();
  EXPECT_EQ(acl(a), outer);
  EXPECT_EQ(acl(between), outer);
  EXPECT_EQ(acl(inner), outer);
}

// An outer share without principals: the traverse entry alone makes the ACL
// extended, and it goes back to the plain mode once it is gone.
TEST_F(ApplyACLs, TraverseEntryOnAFolderWithoutPrincipals) {
  const std::string a = dir / "a", inner = a + "/in";
  fs::create_directories(inner);
  add(a, {});
  add(inner, {{"READ", "bin"}});
  ASSERT_TRUE(applyACLs(settings, AclPass::changed));
  EXPECT_EQ(acl(a), "user:bin:--x\nother::---\n");
  EXPECT_EQ(fs::status(a).permissions() & fs::perms::group_exec, fs::perms::group_exec);  // the mask lets it pass
  settings.shares[1].values["READ"] = "";
  ASSERT_TRUE(applyACLs(settings, AclPass::changed));
  EXPECT_EQ(acl(a), "other::---\n");

  // daemon passes through its group, named outside: an entry of its own
  // would take the group's r-x away from it there.
  settings.shares[0].values["READ"] = "@daemon";
  settings.shares[1].values["READ"] = "daemon";
  ASSERT_TRUE(applyACLs(settings, AclPass::changed));
  EXPECT_EQ(acl(a), "group:daemon:r-x\nother::---\ndefault:group:daemon:r-x\n");
}

// A tree wide and deep enough to be shared out among the walkers: every
// entry gets its entries, and a second pass takes them all away again.
TEST_F(ApplyACLs, EveryEntryOfAWideAndDeepTree) {
  const std::string root = dir / "wide";
  int folders = 1, files = 0;  // the share folder itself
  for (int i = 0; i < 40; ++i, ++folders) {
    std::string folder = root + "/f" + std::to_string(i);
    for (int depth = 0; depth < 1 + i % 4; ++depth, ++folders) folder += "/d" + std::to_string(depth);
    fs::create_directories(folder);
    for (int j = 0; j < 25; ++j, ++files) ASSERT_TRUE(fsCommand("touch", {folder + "/file" + std::to_string(j)}));
  }
  auto count = [&](const std::string& needle) {
    RunOptions options;
    options.output = RunOptions::Output::Stdout;
    const std::string out = runProgram({"getfacl", "-R", "-P", "-p", "--", root}, options).output;
    int n = 0;
    for (size_t at = 0; (at = out.find(needle, at)) != std::string::npos; ++at) ++n;
    return n;
  };
  add(root, {{"READ", "daemon"}});
  ASSERT_TRUE(applyACLs(settings));
  EXPECT_EQ(count("\nuser:daemon:r"), folders + files);
  EXPECT_EQ(count("\ndefault:user:daemon:r-x"), folders);
  EXPECT_EQ(count("\nother::---"), folders + files);

  settings.shares.clear();
  add(root, {{"GUEST", "read"}});
  ASSERT_TRUE(applyACLs(settings));
  EXPECT_EQ(count("daemon"), 0);
  EXPECT_EQ(count("\nother::r"), folders + files);
}

// The walk gives exactly what the two recursive setfacl runs give (strip the
// extended entries, then add the share's), from a fresh tree and from each
// earlier state, for files, folders, links and special permission bits.
TEST_F(ApplyACLs, SameResultAsTwoSetfaclRuns) {
  const std::string outside = dir / "outside";
  ASSERT_TRUE(fsCommand("touch", {outside}));
  ASSERT_TRUE(fsCommand("chmod", {"0600", outside}));
  struct Node {
    const char* path;
    char kind;  // d folder, f file, p fifo, l link (mode is then the target)
    const char* mode;
    const char* entries;  // set beforehand, "" for none
  };
  const Node nodes[] = {
      {"", 'd', "2770", ""},
      {"plain", 'f', "0640", ""},
      {"owner-exec", 'f', "0744", ""},
      {"group-exec", 'f', "0610", ""},
      {"other-exec", 'f', "0601", ""},
      {"none", 'f', "0000", ""},
      {"setuid", 'f', "4755", ""},
      {"setgid", 'f', "2750", ""},
      {"fifo", 'p', "0644", ""},
      {"sticky", 'd', "1777", ""},
      {"sub", 'd', "0755", "u:bin:rwx,d:u:bin:rwx,d:o::rwx,g::rwx,m::r-x"},
      {"sub/foreign", 'f', "0640", "u:bin:rwx,g::rwx,m::r"},
      {"sub/masked-exec", 'f', "0750", "g:users:rwx,m::rw"},
      {"sub/deep", 'd', "0700", ""},
      {"sub/deep/file", 'f', "0664", ""},
      {"only-default", 'd', "0750", "d:u:bin:rx"},
      {"link", 'l', "plain", ""},
      {"sub/out", 'l', "", ""},  // to a file outside the share
  };
  auto build = [&](const std::string& root) {
    for (const Node& n : nodes) {
      const std::string path = n.path[0] ? root + "/" + n.path : root;
      Status made = ok();
      if (n.kind == 'd') fs::create_directories(path);
      if (n.kind == 'f') made = fsCommand("touch", {path});
      if (n.kind == 'p') made = fsCommand("mkfifo", {path});
      if (n.kind == 'l') fs::create_symlink(n.mode[0] ? n.mode : outside.c_str(), path);
      if (made && n.kind != 'l') made = fsCommand("chmod", {n.mode, path});
      if (made && n.entries[0]) made = fsCommand("setfacl", {"-m", n.entries, path});
      ASSERT_TRUE(made) << made.error().message();
    }
  };
  const std::string viaTool = dir / "tool", viaWalk = dir / "walk";
  build(viaTool);
  build(viaWalk);

  // Every entry's mode and whole ACL, paths relative to the share.
  auto snapshot = [](const std::string& root) {
    RunOptions options;
    options.output = RunOptions::Output::Stdout;
    std::string out = runProgram({"find", root, "-printf", "%P %M\n"}, options).output;
    std::string acls = runProgram({"getfacl", "-R", "-P", "-p", "--", root}, options).output;
    for (size_t at; (at = acls.find(root)) != std::string::npos;) acls.replace(at, root.size(), ".");
    return out + acls;
  };
  struct Case {
    const char* read;
    const char* write;
    const char* guest;
  };
  const Case cases[] = {
      {"daemon @users", "bin", "read"}, {"daemon @users", "bin", "no"}, {"", "", "no"},
      {"", "", "read"},                 {"daemon", "daemon @users", "read"}, {"@users", "", "no"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.read) + " / " + c.write + " / " + c.guest);
    std::vector<std::string> entries{std::string(c.guest) == "read" ? "o::rX" : "o::---"};
    for (auto [words, perm, defaultPerm] : {std::tuple{c.read, "rX", "rx"}, std::tuple{c.write, "rwX", "rwx"}}) {
      for (const std::string& word : splitFields(words)) {
        const bool group = word.starts_with('@');
        const std::string entry = (group ? "g:" : "u:") + word.substr(group ? 1 : 0) + ":";
        entries.push_back(entry + perm);
        entries.push_back("d:" + entry + defaultPerm);
      }
    }
    ASSERT_TRUE(fsCommand("setfacl", {"-R", "-P", "-b", "--", viaTool}));
    ASSERT_TRUE(fsCommand("setfacl", {"-R", "-P", "-m", joinWords(entries, ","), "--", viaTool}));
    settings.shares.clear();
    add(viaWalk, {{"READ", c.read}, {"WRITE", c.write}, {"GUEST", c.guest}});
    auto st = applyACLs(settings);
    ASSERT_TRUE(st) << st.error().message();
    EXPECT_EQ(snapshot(viaWalk), snapshot(viaTool));
    EXPECT_EQ(acl(outside), "other::---\n");  // never reached through the link
  }
}

}  // namespace

}  // namespace brindle::fileserver
