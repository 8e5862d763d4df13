/*
 * Tests checkConflicts on real folders and a symlink made in a temporary directory, comparing
 * findings flattened into "level subject: message" lines.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "service/check_areas.h"
#include "unit/test_dir.h"

namespace brindle::fileserver {

namespace {

// Flattening keeps the findings' order, so each expectation checks order as well as text.
std::vector<std::string> lines(const Findings& f) {
  std::vector<std::string> out;
  for (const Finding& x : f.all()) out.push_back(x.level + " " + x.subject + ": " + x.message);
  return out;
}

// Overlaps are decided on the served folders, links resolved; a missing
// folder takes no part, and a folder that only shares a prefix is apart.
TEST(CheckConflicts, OverlapsOfServedFolders) {
  TestDir dir;
  for (const char* d : {"outer", "outer/inner", "outerx"}) ASSERT_EQ(::mkdir((dir / d).c_str(), 0755), 0);
  // The alias points at outer, so share c resolves to the same folder as share a.
  ASSERT_EQ(::symlink((dir / "outer").c_str(), (dir / "alias").c_str()), 0);
  fsSettings s;
  s.shares = {
      {"a", {{"PATH", dir / "outer"}}},       {"b", {{"PATH", dir / "outer/inner"}}},
      {"c", {{"PATH", dir / "alias"}}},       {"d", {{"PATH", dir / "outerx"}}},
      {"e", {{"PATH", dir / "missing"}}},
  };
  Findings f;
  AccountLookup accounts;
  checkConflicts(f, s, accounts);
  // Expected paths use outer's canonical form because the findings name resolved folders.
  const std::string outer = std::filesystem::canonical(dir / "outer"), inner = outer + "/inner";
  // Traced in share order: the pair (a, b) gives b inside a, (a, c) gives the shared folder
  // reported on a, and (c, b) gives b inside c. d only shares outer's prefix, and e's folder is
  // missing, so neither appears.
  EXPECT_EQ(lines(f), (std::vector<std::string>{
                          "warn share b: folder " + inner + " lies inside share a (" + outer + ")",
                          "warn share a: same folder " + outer + " as share c",
                          "warn share b: folder " + inner + " lies inside share c (" + outer + ")",
                      }));
}

TEST(CheckConflicts, NoOverlapPasses) {
  TestDir dir;
  ASSERT_EQ(::mkdir((dir / "x").c_str(), 0755), 0);
  ASSERT_EQ(::mkdir((dir / "y").c_str(), 0755), 0);
  fsSettings s;
  s.shares = {{"x", {{"PATH", dir / "x"}}}, {"y", {{"PATH", dir / "y"}}}};
  Findings f;
  AccountLookup accounts;
  // Two sibling folders and no READ or WRITE lists leave both passes empty, so only the pass line
  // remains.
  checkConflicts(f, s, accounts);
  EXPECT_EQ(lines(f), std::vector<std::string>{
                          "ok shares: no shared folder overlaps another, no READ user in a WRITE group"});
}

}  // namespace

}  // namespace brindle::fileserver
