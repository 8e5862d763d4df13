/*
 * Tests loading the main file and share files from a temporary folder, the defaults behind
 * fsSettings::setting, the share-path check against system directories and links into them, and
 * the whole-text name patterns. Each test calls loadFSFrom on files it builds, so no real
 * configuration is read.
 */
#include "store/settings.h"

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "store/patterns.h"
#include "unit/expect_status.h"
#include "unit/test_dir.h"

namespace brindle::fileserver {

namespace {

void put(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

}  // namespace

TEST(LoadFS, DefaultsWithoutAnyFile) {
  TestDir dir;
  auto s = loadFSFrom(dir / "none.conf", dir / "none.d");
  ASSERT_TRUE(s);
  // Both protocols stay only where hasNfsServer() reports the server, because an unstored
  // PROTOCOLS drops "nfs" otherwise.
  EXPECT_EQ(s->protocols, (std::vector<std::string>{"smb", "nfs"}));
  EXPECT_TRUE(s->shares.empty());
  EXPECT_EQ(s->setting("WORKGROUP"), "WORKGROUP");
  EXPECT_EQ(s->setting("SMB_MIN"), "SMB2");
  EXPECT_EQ(s->setting("NFS_VERSIONS"), "4");
  EXPECT_EQ(s->setting("RECYCLE"), "yes");
  EXPECT_EQ(s->setting("ACCESS"), "local");
  EXPECT_EQ(s->setting("DISCOVERY"), "yes");
  const std::string host = hostName();
  // The default is cut at the first dot and at 15 characters. This comparison cuts only at the
  // dot, so it holds for short host names of up to 15 characters.
  EXPECT_EQ(s->setting("SERVER_NAME"), host.substr(0, host.find('.')));
}

// "none" is no protocol word and yields an empty list. An empty value counts as unstored and gives
// both. "ftp" is dropped, while order and duplicates are kept as read.
TEST(LoadFS, Protocols) {
  const struct {
    const char* stored;
    std::vector<std::string> want;
  } cases[] = {
      {"PROTOCOLS=\"none\"", {}},
      {"PROTOCOLS=\"\"", {"smb", "nfs"}},
      {"PROTOCOLS=\"nfs smb\"", {"nfs", "smb"}},
      {"PROTOCOLS=\"smb ftp\"", {"smb"}},
      {"PROTOCOLS=\" smb\tsmb \"", {"smb", "smb"}},
  };
  TestDir dir;
  for (const auto& c : cases) {
    put(dir / "fs.conf", std::string(c.stored) + "\n");
    auto s = loadFSFrom(dir / "fs.conf", dir / "none.d");
    ASSERT_TRUE(s);
    EXPECT_EQ(s->protocols, c.want) << c.stored;
  }
}

// Sorting compares whole file names with their suffix. '-' (0x2D) comes before '.' (0x2E), so
// "a-b.share" sorts ahead of "a.share".
TEST(LoadFS, SharesInByteOrderOfFileNames) {
  TestDir dir;
  std::filesystem::create_directory(dir / "d");
  for (const char* name : {"b", "a", "a-b"}) put(dir / "d/" + name + ".share", "PATH=\"/srv/" + std::string(name) + "\"\n");
  put(dir / "d/notes.txt", "x");
  auto s = loadFSFrom(dir / "fs.conf", dir / "d");
  ASSERT_TRUE(s);
  ASSERT_EQ(s->shares.size(), 3u);
  EXPECT_EQ(s->shares[0].name, "a-b");
  EXPECT_EQ(s->shares[1].name, "a");
  EXPECT_EQ(s->shares[2].name, "b");
  EXPECT_EQ(s->shares[1].value("PATH"), "/srv/a");
}

TEST(LoadFS, Failures) {
  TestDir dir;
  std::filesystem::create_directory(dir / "d");
  // ".hidden" is refused by shareName for its leading dot, before the file is read.
  put(dir / "d/.hidden.share", "");
  auto bad = loadFSFrom(dir / "fs.conf", dir / "d");
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().message(), "invalid share name \".hidden\"");

  std::filesystem::remove(dir / "d/.hidden.share");
  // An unescaped quote inside the value makes readFields refuse the file, and the message names
  // the file and the key.
  put(dir / "d/ok.share", "COMMENT=\"a\"b\"\n");
  bad = loadFSFrom(dir / "fs.conf", dir / "d");
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().message(), dir / "d/ok.share: invalid COMMENT value");

  std::filesystem::remove(dir / "d/ok.share");
  // A directory with the suffix is listed like a share file, and loading fails on it.
  std::filesystem::create_directory(dir / "d/dir.share");
  EXPECT_FALSE(loadFSFrom(dir / "fs.conf", dir / "d"));

  put(dir / "fs.conf", "WORKGROUP=\"x\"y\"\n");
  bad = loadFSFrom(dir / "fs.conf", dir / "none.d");
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().message(), dir / "fs.conf: invalid WORKGROUP value");
}

// A folder or file writable by group or others could be swapped by someone else, so loading
// refuses it.
TEST(LoadFS, RefusesFilesOthersCanChange) {
  TestDir dir;
  std::filesystem::create_directory(dir / "d");
  put(dir / "fs.conf", "WORKGROUP=\"HOME\"\n");
  put(dir / "d/a.share", "PATH=\"/srv/a\"\n");
  const struct {
    std::string path;
    std::filesystem::perms perms;
  } cases[] = {
      {dir.path(), std::filesystem::perms(0775)},
      {dir / "fs.conf", std::filesystem::perms(0664)},
      {dir / "d", std::filesystem::perms(0777)},
      {dir / "d/a.share", std::filesystem::perms(0666)},
  };
  // The untouched tree loads, so each refusal below comes from the one permission changed.
  ASSERT_TRUE(loadFSFrom(dir / "fs.conf", dir / "d"));
  for (const auto& c : cases) {
    const auto before = std::filesystem::status(c.path).permissions();
    std::filesystem::permissions(c.path, c.perms);
    auto bad = loadFSFrom(dir / "fs.conf", dir / "d");
    // Permissions are restored before the assertions, so a failing case cannot leave later cases
    // refused for the wrong path.
    std::filesystem::permissions(c.path, before);
    ASSERT_FALSE(bad) << c.path;
    EXPECT_EQ(bad.error().message(), c.path + " is writable by others than root; fix it with: chmod go-w " + c.path);
  }
}

// Choice rows without a check compare exactly, so "No", "smb3" and "3" give the defaults "yes",
// "SMB2" and "4". The typed "files-1" is returned as stored. An empty WORKGROUP takes its default.
// PROTOCOLS, an Own row, is returned untouched.
TEST(Setting, ExactComparisonsFallBackToDefaults) {
  fsSettings s;
  s.values = {{"RECYCLE", "No"}, {"SMB_MIN", "smb3"}, {"NFS_VERSIONS", "3"}, {"SERVER_NAME", "files-1"},
              {"WORKGROUP", ""}, {"PROTOCOLS", "smb"}};
  EXPECT_EQ(s.setting("RECYCLE"), "yes");
  EXPECT_EQ(s.setting("SMB_MIN"), "SMB2");
  EXPECT_EQ(s.setting("NFS_VERSIONS"), "4");
  EXPECT_EQ(s.setting("SERVER_NAME"), "files-1");
  EXPECT_EQ(s.setting("WORKGROUP"), "WORKGROUP");
  EXPECT_EQ(s.setting("PROTOCOLS"), "smb");
  for (const char* stored : {"No", "NO", "off", ""}) {
    s.values["DISCOVERY"] = stored;
    EXPECT_EQ(s.setting("DISCOVERY"), "yes") << stored;
  }
  s.values = {{"RECYCLE", "no"}, {"SMB_MIN", "SMB3"}, {"NFS_VERSIONS", "3,4"}, {"ACCESS", "10.0.0.0/8  any"}};
  EXPECT_EQ(s.setting("RECYCLE"), "no");
  EXPECT_EQ(s.setting("SMB_MIN"), "SMB3");
  EXPECT_EQ(s.setting("NFS_VERSIONS"), "3,4");
  // ACCESS has a check, so the choice test is skipped and the stored text, double space included,
  // is returned.
  EXPECT_EQ(s.setting("ACCESS"), "10.0.0.0/8  any");
  s.values = {{"DISCOVERY", "no"}};
  EXPECT_EQ(s.setting("DISCOVERY"), "no");
}

TEST(CheckSharePath, SystemDirectoriesAndLinksIntoThem) {
  TestDir dir;
  std::filesystem::create_directory_symlink("/etc/ssl", dir / "to-etc");
  std::filesystem::create_directory_symlink("/", dir / "to-root");
  std::filesystem::create_directory_symlink("/usr", dir / "to-usr");
  std::filesystem::create_directory_symlink("/var", dir / "to-var");
  const std::string holdsVarLib = "refusing to share a folder that contains the system directory /var/lib: ";
  // For "to-usr/new/deeper", realpath fails with ENOENT, so the loop climbs to "to-usr", resolves
  // it to /usr and joins "new/deeper". "/var" holds /var/lib. "/lib2" shows that a shared text
  // prefix is not containment.
  const struct {
    std::string path, want;  // want empty: allowed
  } cases[] = {
      {"/etc", "refusing to share a system directory: /etc"},
      {"/etc/samba", "refusing to share a system directory: /etc/samba"},
      {"/usr/local/data", "refusing to share a system directory: /usr/local/data"},
      {"/var/lib/x", "refusing to share a system directory: /var/lib/x"},
      {"/srv/../etc/", "refusing to share a system directory: /srv/../etc/"},
      {dir / "to-etc", "refusing to share a system directory: " + (dir / "to-etc")},
      {dir / "to-usr/new/deeper", "refusing to share a system directory: " + (dir / "to-usr/new/deeper")},
      // ".." after a link leaves the link's target (/usr/.. is /), as Samba reads it.
      {dir / "to-usr/../etc", "refusing to share a system directory: " + (dir / "to-usr/../etc")},
      {"/", "refusing to share the root directory"},
      {dir / "to-root", "refusing to share the root directory"},
      {"/var", holdsVarLib + "/var"},
      {"/var/", holdsVarLib + "/var/"},
      {dir / "to-var", holdsVarLib + (dir / "to-var")},
      {"data/x", "share path must be an absolute path"},
      {"", "share path must be an absolute path"},
      {"/srv/a\"b", "share path must be an absolute path"},
      {"/srv/a\nb", "share path must be an absolute path"},
      // Judged as stored, after cleaning, before anything on disk.
      {"/etc ", "share path cannot begin or end with white space: \"/etc \""},
      {"/srv/a /", "share path cannot begin or end with white space: \"/srv/a \""},
      {"/srv/a\\", "share path cannot end in a backslash for Samba: /srv/a\\"},
      {"/%H/x", "share path cannot contain %: \"/%H/x\""},
      // A hand-edited file keeps its path as written, and Samba reads it so.
      {"/srv/a  b/../c", "share path cannot hold a run of white space: \"/srv/a  b/../c\""},
      {"/var/data", ""}, {"/srv", ""}, {"/home/x", ""}, {"/lib2", ""}, {"/opt/x", ""},
      {"/srv/new/a/b", ""}, {dir / "missing/deeper", ""},
  };
  // An empty want means checkSharePath must succeed; otherwise its message must equal want.
  for (const auto& c : cases) expectStatus(checkSharePath(c.path), c.want, c.path);
}

TEST(CheckSharePath, OtherResolutionErrorsAreReported) {
  TestDir dir;
  std::ofstream(dir / "file") << "x";
  // "file/below" fails with ENOTDIR rather than ENOENT, so the climb stops and that error is
  // reported.
  Status s = checkSharePath(dir / "file/below");
  ASSERT_FALSE(s);
  EXPECT_NE(s.error().message().find("not a directory"), std::string::npos) << s.error().message();
}

// Each pattern must match the whole text, so a trailing "\n" refuses it. The lengths mark the
// limits: localName 32, groupName 26, shareName 31, and netBIOS and serverName 15. isNumericId
// takes leading zeros but no sign or space.
TEST(Patterns, WholeTextMatches) {
  const struct {
    bool (*match)(std::string_view);
    const char* name;
    std::vector<std::string> yes, no;
  } cases[] = {
      {localName, "localName", {"ann", "_x", "a-b_1", std::string(32, 'a')}, {"Ann", "1a", "-a", "", std::string(33, 'a'), "a\n"}},
      {groupName, "groupName", {"team", "share-", std::string(26, 'a')}, {std::string(27, 'a'), "Team", "a.b"}},
      {shareName, "shareName", {"docs", "A.b-c_1", "9", std::string(31, 'a')}, {".hidden", "-old", std::string(32, 'a'), "a b", ""}},
      {netBIOS, "netBIOS", {"OFFICE", "a_b-c", std::string(15, 'A')}, {std::string(16, 'A'), "a b", "a.b", ""}},
      {principalName, "principalName", {"ann", "pc$", "share-team", "a.b", "_x"}, {"", "@x", "-a", "a$b", "a/b", "$", ".a"}},
      {nfsClientName, "nfsClientName", {"*", "*.lan", "host-1.example"}, {"-x", "a:ro", "a b", "", "a_b"}},
      {serverName, "serverName", {"Files-1", "nas", std::string(15, 'a')}, {"a_b", std::string(16, 'a'), "a.b", ""}},
      {isNumericId, "isNumericId", {"0", "1001", "0042"}, {"", "1001$", "a1", "1e3", "+1", "-1", " 1", "1 "}},
      {isValidPrincipal, "isValidPrincipal", {"ann", "@staff", "pc$", "@a.b", "@1a"}, {"@", "@@staff", "-x", "1001", "@100", "a/b", "", "+staff"}},
  };
  for (const auto& c : cases) {
    for (const auto& s : c.yes) EXPECT_TRUE(c.match(s)) << c.name << " " << s;
    for (const auto& s : c.no) EXPECT_FALSE(c.match(s)) << c.name << " " << s;
  }
}

}  // namespace brindle::fileserver
