/*
 * Tests field files in a scratch directory. Reading covers quotes, blanks, CR, repeated and
 * unlisted keys, and forbidden characters. Writing covers key order, dropped extras and refused
 * values. writeGenerated is checked for mode 0644 under a strict umask, for replacing a symlink
 * itself rather than its target, and for leaving no temporary file behind when it fails. The
 * helpers use binary streams so CR and NUL bytes reach the code unchanged.
 */
#include "store/field_file.h"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "unit/test_dir.h"

namespace brindle::fileserver {

namespace {

constexpr std::string_view kKeys[] = {"PATH", "COMMENT", "READ"};

void put(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

std::string get(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Counts directory entries, to prove that a write left no temporary file behind.
int entries(const std::string& dir) {
  int n = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir)) ++n;
  return n;
}

}  // namespace

TEST(ReadFields, Lines) {
  const struct {
    std::string text;
    Values want;
  } cases[] = {
      {"", {}},
      {"PATH=\"/srv/a\"\nCOMMENT=plain\n", {{"PATH", "/srv/a"}, {"COMMENT", "plain"}}},
      {"COMMENT='single'\n", {{"COMMENT", "'single'"}}},
      {"COMMENT=\"\"\n", {{"COMMENT", ""}}},
      {"PATH =\"/x\"\n", {}},                                      // white space before "=": another key
      {"  PATH=\"/x\"\r\n", {{"PATH", "/x"}}},                    // leading blanks and CR are harmless
      {"COMMENT=\"a=b=c\"\n", {{"COMMENT", "a=b=c"}}},
      {"#PATH=\"/x\"\nOTHER=\"y\"\nno equals\n", {}},
      {"PATH=\"/a\"\nPATH=\"/b\"", {{"PATH", "/b"}}},             // later line wins, no final LF
      {"READ=  \" alice  bob \"  \n", {{"READ", " alice  bob "}}},
  };
  // The same file is overwritten for each case, so each read sees only that case's text.
  TestDir dir;
  for (const auto& c : cases) {
    put(dir / "f", c.text);
    auto got = readFields(dir / "f", kKeys);
    ASSERT_TRUE(got) << c.text << ": " << got.error().message();
    EXPECT_EQ(*got, c.want) << c.text;
  }
}

TEST(ReadFields, RefusesForbiddenCharacters) {
  TestDir dir;
  // The texts hold an unclosed quote, a quote inside the value, a bare CR or a NUL; each must fail
  // on COMMENT.
  for (const std::string& text : std::vector<std::string>{"COMMENT=\"\n", "COMMENT=\"abc\n", "COMMENT=\"a\"b\"\n", "COMMENT=a\rb\n",
                                 std::string("COMMENT=\"a\0b\"\n", 14)}) {
    put(dir / "f", text);
    auto got = readFields(dir / "f", kKeys);
    ASSERT_FALSE(got) << text;
    // The expected message is the file's path followed by ": invalid COMMENT value".
    EXPECT_EQ(got.error().message(), dir / "f: invalid COMMENT value");
  }
}

TEST(ReadFields, MissingFileIsEmptyOtherErrorsAreNot) {
  TestDir dir;
  auto missing = readFields(dir / "none", kKeys);
  ASSERT_TRUE(missing);
  EXPECT_TRUE(missing->empty());
  std::filesystem::create_directory(dir / "d");
  // A directory exists but cannot be read as a file, so it is an error and not an empty map.
  auto directory = readFields(dir / "d", kKeys);
  ASSERT_FALSE(directory);
  EXPECT_NE(directory.error().message().find("is a directory"), std::string::npos) << directory.error().message();
}

TEST(WriteFields, WritesListedKeysInOrder) {
  TestDir dir;
  // EXTRA is unlisted and dropped. The empty COMMENT still gets a line with empty quotes. Lines
  // follow kKeys order, not the map's.
  ASSERT_TRUE(writeFields(dir / "sub/f", kKeys, {{"READ", "bob"}, {"PATH", "/srv/a"}, {"EXTRA", "x"}, {"COMMENT", ""}}));
  EXPECT_EQ(get(dir / "sub/f"), "# Managed by brindle-fileserver\nPATH=\"/srv/a\"\nCOMMENT=\"\"\nREAD=\"bob\"\n");
  // With no listed key present, the file holds only the header.
  ASSERT_TRUE(writeFields(dir / "g", kKeys, {{"EXTRA", "x"}}));
  EXPECT_EQ(get(dir / "g"), "# Managed by brindle-fileserver\n");
  auto back = readFields(dir / "sub/f", kKeys);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->at("COMMENT"), "");
}

TEST(WriteFields, RefusedValueLeavesOldFileAndNoTemporary) {
  TestDir dir;
  put(dir / "f", "old content\n");
  // PATH is valid, but nothing is written while COMMENT is refused.
  for (const std::string& bad : std::vector<std::string>{"a\"b", "a\nb", "a\rb", std::string("a\0b", 3)}) {
    Status s = writeFields(dir / "f", kKeys, {{"PATH", "/ok"}, {"COMMENT", bad}});
    ASSERT_FALSE(s);
    EXPECT_EQ(s.error().message(), "invalid value for COMMENT");
  }
  EXPECT_EQ(get(dir / "f"), "old content\n");
  // Only the original file remains, so no temporary file was left.
  EXPECT_EQ(entries(dir.path()), 1);
}

TEST(WriteGenerated, Mode0644WhateverTheUmaskAndReplacesLinks) {
  TestDir dir;
  put(dir / "target", "x");
  ::chmod((dir / "target").c_str(), 0600);
  std::filesystem::create_symlink(dir / "elsewhere", dir / "link");
  // umask 077 stays set during both writes, so the 0644 checked below must come from
  // writeGenerated itself.
  const mode_t old = ::umask(077);
  ASSERT_TRUE(writeGenerated(dir / "target", "new\n"));
  // Writing to the symlink's path replaces the link with a regular file; the link's target is
  // never created.
  ASSERT_TRUE(writeGenerated(dir / "link", "linked\n"));
  ::umask(old);
  struct stat st;
  ASSERT_EQ(::stat((dir / "target").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0644u);
  EXPECT_EQ(get(dir / "target"), "new\n");
  ASSERT_EQ(::lstat((dir / "link").c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_FALSE(std::filesystem::exists(dir / "elsewhere"));
  // Only target and link are left.
  EXPECT_EQ(entries(dir.path()), 2);
}

TEST(WriteGenerated, FailureLeavesNoTemporary) {
  TestDir dir;
  std::filesystem::create_directory(dir / "busy");
  put(dir / "busy/inner", "x");
  Status s = writeGenerated(dir / "busy", "data");  // rename over a non-empty directory fails
  ASSERT_FALSE(s);
  // Only busy remains after the failed rename.
  EXPECT_EQ(entries(dir.path()), 1);
}

}  // namespace brindle::fileserver
