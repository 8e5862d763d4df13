/*
 * Table-driven tests of the share checks, where each case gives an input and the exact error
 * message wanted, or an empty message when the check passes. Paths go through checkPathText. Names
 * go through checkShareNameFree against a fixed fsSettings, and through checkSambaNames over whole
 * stored share lists.
 */
#include "store/share_checks.h"

#include <gtest/gtest.h>

#include "unit/expect_status.h"

namespace brindle::fileserver {

TEST(ShareChecks, PathsSambaWouldReadDifferently) {
  const struct {
    std::string path, want;  // want empty: allowed (as far as this check goes)
  } cases[] = {
      {"/etc ", "share path cannot begin or end with white space: \"/etc \""},
      {"/srv/a\t", "share path cannot begin or end with white space: \"/srv/a\\t\""},
      {"/srv/a\v", "share path cannot begin or end with white space: \"/srv/a\\v\""},
      {"/srv/a\f", "share path cannot begin or end with white space: \"/srv/a\\f\""},
      {"/srv/a\\ ", "share path cannot begin or end with white space: \"/srv/a\\\\ \""},
      {"/srv/a  b", "share path cannot hold a run of white space: \"/srv/a  b\""},
      {"/srv/a \tb", "share path cannot hold a run of white space: \"/srv/a \\tb\""},
      {"/srv/a\v\vb", "share path cannot hold a run of white space: \"/srv/a\\v\\vb\""},
      {"/srv/a\\", "share path cannot end in a backslash for Samba: /srv/a\\"},
      {"/srv/a\\\\", "share path cannot end in a backslash for Samba: /srv/a\\\\"},
      {"/%H", "share path cannot contain %: \"/%H\""},
      {"/srv/100%", "share path cannot contain %: \"/srv/100%\""},
      {"/srv/a b", ""}, {"/srv/a\tb", ""}, {"/srv/a\\b", ""}, {"/srv/a /b", ""}, {"/srv/caf\xc3\xa9", ""},
      {"/srv/a\xc2\xa0", ""},  // not white space to Samba's parser
  };
  for (const auto& c : cases) expectStatus(checkPathText(c.path), c.want, c.path);
}

// Only "data" is served over SMB, yet "media" is still refused against "Media". This is because
// checkShareNameFree compares the name with every stored share, served or not, and names the
// stored share first in the message.
TEST(ShareChecks, NamesSambaWouldMerge) {
  fsSettings s;
  s.shares = {share{"data", {{"SMB", "yes"}}}, share{"Media", {{"SMB", "no"}}}};
  const struct {
    std::string name, want;
  } cases[] = {
      {"global", "share name \"global\" is reserved by Samba"},
      {"GLOBAL", "share name \"GLOBAL\" is reserved by Samba"},
      {"Homes", "share name \"Homes\" is reserved by Samba"},
      {"printers", "share name \"printers\" is reserved by Samba"},
      {"Data", "share names \"data\" and \"Data\" differ only in letter case"},
      {"media", "share names \"Media\" and \"media\" differ only in letter case"},  // not served yet, still taken
      {"globals", ""}, {"home", ""}, {"data2", ""},
  };
  // No self is passed, so each stored share counts against the name. The last check passes the
  // matching share itself, which the address comparison skips.
  for (const auto& c : cases) expectStatus(checkShareNameFree(s, c.name), c.want, c.name);
  // A share does not collide with itself.
  EXPECT_TRUE(checkShareNameFree(s, "data", &s.shares[0]));
}

// checkSambaNames looks only at shares for which isSambaShare holds. In these cases the share with
// SMB "no" and the NFS-only "homes" share are skipped, so both lists pass.
TEST(ShareChecks, StoredSambaSharesThatCollide) {
  const struct {
    std::vector<share> shares;
    std::string want;
  } cases[] = {
      {{share{"data", {{"SMB", "yes"}}}, share{"DATA", {{"SMB", "yes"}}}},
       "share names \"data\" and \"DATA\" differ only in letter case"},
      {{share{"Global", {{"SMB", "yes"}}}}, "share name \"Global\" is reserved by Samba"},
      {{share{"data", {{"SMB", "yes"}}}, share{"DATA", {{"SMB", "no"}}}}, ""},  // only one section
      {{share{"homes", {{"NFS", "yes"}}}}, ""},
  };
  for (const auto& c : cases) {
    fsSettings s;
    s.shares = c.shares;
    // Every case holds at least one share, so front() has an element, and its name labels the
    // case.
    expectStatus(checkSambaNames(s), c.want, s.shares.front().name);
  }
}

}  // namespace brindle::fileserver
