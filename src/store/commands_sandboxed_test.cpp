// The success paths of the setting and share commands, with a stand-in for
// the apply step. They write the fixed configuration paths, so they run only
// inside the test sandbox (the ctest entry store_test_sandboxed).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "common/files.h"
#include "host/paths.h"
#include "store/setting_commands.h"
#include "store/share_commands.h"

namespace brindle::fileserver {

namespace {

// Each test starts with /etc/brindle removed, so every stored file comes from the commands run in
// that test. The tests are skipped when SANDBOX_STATE is unset.
class Sandboxed : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::getenv("SANDBOX_STATE") == nullptr) GTEST_SKIP() << "writes /etc: sandbox only";
    std::filesystem::remove_all("/etc/brindle");
  }
  // Counts the runs and keeps what the last run saw.
  ApplyStep stand() {
    // The lambda captures this, so the step must not outlive the fixture; applied and seen are how
    // the test learns what the command passed on.
    return [this](const fsSettings& s) {
      ++applied;
      seen = s;
      return ok();
    };
  }
  int applied = 0;
  fsSettings seen;
};

std::string fileText(const std::string& path) {
  auto text = readFile(path);
  return text ? *text : "<unreadable>";
}

}  // namespace

TEST_F(Sandboxed, SettingIsStoredThenApplied) {
  struct Case {
    std::vector<std::string> args;
    std::string key, stored;
  };
  const Case cases[] = {
      {{"workgroup", "office"}, "WORKGROUP", "OFFICE"},
      {{"server-name", "files-2"}, "SERVER_NAME", "files-2"},
      {{"smb-min", "SMB3"}, "SMB_MIN", "SMB3"},
      {{"access", "10.0.0.0/8 192.168.1.0/24"}, "ACCESS", "10.0.0.0/8 192.168.1.0/24"},
  };
  for (const Case& c : cases) {
    fsSettings s;
    // Reset for each case, so that each command is shown to apply exactly once.
    applied = 0;
    ASSERT_TRUE(changeSetting(s, c.args, stand())) << c.args[0];
    EXPECT_EQ(applied, 1);
    EXPECT_EQ(seen.setting(c.key), c.stored);
    // The file must hold a KEY="value" line ending in a line feed. The workgroup case shows the
    // stored value is upper-cased, "office" becoming "OFFICE".
    EXPECT_NE(fileText(paths::kConfigFile).find(c.key + "=\"" + c.stored + "\"\n"), std::string::npos);
  }
}

TEST_F(Sandboxed, ApplyFailureIsReturnedAfterTheWrite) {
  fsSettings s;
  auto r = changeSetting(s, {"recycle", "no"}, [](const fsSettings&) -> Status { return fail("testparm refused"); });
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message(), "testparm refused");
  EXPECT_NE(fileText(paths::kConfigFile).find("RECYCLE=\"no\"\n"), std::string::npos);
}

TEST_F(Sandboxed, SharesAreAddedSetAndRemoved) {
  fsSettings s;
  const std::string folder = "/srv/unit-share";
  ASSERT_TRUE(changeShare(s, "share-add", {"docs", folder, "smb"}, stand()));
  EXPECT_EQ(applied, 1);
  ASSERT_EQ(seen.shares.size(), 1u);
  EXPECT_TRUE(std::filesystem::is_directory(folder));
  // These are the values a new share gets when only smb is given: SMB yes, NFS no, guest off,
  // browseable, root squash.
  const Values expected = {{"PATH", folder}, {"SMB", "yes"},        {"NFS", "no"},
                           {"GUEST", "no"},  {"BROWSEABLE", "yes"}, {"NFS_SQUASH", "root"}};
  EXPECT_EQ(seen.shares[0].values, expected);

  struct Set {
    std::string key, value, stored;
  };
  // The recycle case stores an empty value. Each set is read back through normaliseKey, since the
  // command takes lower-case, dashed keys.
  for (const Set& c : {Set{"comment", "team files", "team files"}, Set{"guest", "read", "read"},
                       Set{"recycle", "", ""}, Set{"nfs-clients", "10.0.0.0/8:rw host-1", "10.0.0.0/8:rw host-1"},
                       Set{"read", "root", "root"}}) {
    ASSERT_TRUE(changeShare(s, "share", {"docs", "set", c.key, c.value}, stand())) << c.key;
    EXPECT_EQ(seen.findShare("docs")->value(normaliseKey(c.key)), c.stored);
  }
  // One add plus five sets gives six applies.
  EXPECT_EQ(applied, 6);
  EXPECT_NE(fileText(sharePath("docs")).find("COMMENT=\"team files\"\n"), std::string::npos);

  ASSERT_TRUE(changeShare(s, "share-remove", {"docs"}, stand()));
  EXPECT_EQ(applied, 7);
  EXPECT_TRUE(seen.shares.empty());
  EXPECT_FALSE(std::filesystem::exists(sharePath("docs")));
  // Removal deletes the share's field file but keeps the shared folder on disk.
  EXPECT_TRUE(std::filesystem::is_directory(folder));
}

}  // namespace brindle::fileserver
