/*
 * Tests adoptValues on its own. Sections that map cleanly are compared against a plain read-only
 * share's values, with each case's differences laid over them. Sections that cannot be represented
 * must yield their refusals word for word and in order.
 */
#include "service/share_adopt.h"

#include <gtest/gtest.h>

namespace brindle::fileserver {

using Params = std::vector<std::pair<std::string, std::string>>;

TEST(ShareAdopt, MapsSambasListsOntoReadAndWrite) {
  struct Case {
    const char* name;
    Params params;
    Values want;  // the values that differ from a plain read-only share
  };
  // In the first case "+staff" turns into "@staff" and ann writes through the write list. In the
  // second, "writeable" flips read only, so only the read list reads. In the third, "create mask"
  // is ignored and the recycle repository matches the fixed value.
  const Case cases[] = {
      {"read only with a write list",
       {{"path", "/srv/old"}, {"Valid Users", "ann, bob +staff"}, {"write list", "ann"}, {"comment", "Old files"}},
       {{"READ", "bob @staff"}, {"WRITE", "ann"}, {"COMMENT", "Old files"}}},
      {"writable with a read list",
       {{"directory", "/srv/old"}, {"valid users", "ann bob"}, {"writeable", "yes"}, {"read list", "bob"}},
       {{"READ", "bob"}, {"WRITE", "ann"}}},
      {"guest share, hidden, with recycle bin",
       {{"path", "/srv/old"}, {"public", "yes"}, {"write list", "ann"}, {"browsable", "no"}, {"vfs objects", "recycle"},
        {"recycle:repository", ".recycle/%U"}, {"create mask", "0700"}},
       {{"GUEST", "read"}, {"WRITE", "ann"}, {"BROWSEABLE", "no"}, {"RECYCLE", "yes"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const AdoptPlan plan = adoptValues(c.params);
    // The streamed message is evaluated only when the expectation fails. front() is therefore
    // reached only when refused is non-empty.
    EXPECT_TRUE(plan.refused.empty()) << plan.refused.front();
    Values want = {{"PATH", "/srv/old"}, {"SMB", "yes"},  {"NFS", "no"},      {"GUEST", "no"},        {"BROWSEABLE", "yes"},
                   {"READ", ""},         {"WRITE", ""},   {"RECYCLE", "no"}, {"NFS_SQUASH", "root"}};
    // Each case's values replace the plain read-only share's values, key by key.
    for (const auto& [k, v] : c.want) want[k] = v;
    EXPECT_EQ(plan.values, want);
  }
}

TEST(ShareAdopt, RefusesWhatTheSettingsCannotRepresent) {
  // Refusals follow parameter order, and the write list refusal for carl comes last because the
  // list checks run after the loop. "&net" and "%S" draw no refusal here, and neither does the
  // lone recycle module word.
  const AdoptPlan plan = adoptValues({{"path", "/srv/x"},
                                      {"valid users", "ann &net %S"},
                                      {"force user", "nobody"},
                                      {"hosts deny", "10.0.0.5"},
                                      {"vfs objects", "recycle full_audit"},
                                      {"recycle:keeptree", "no"},
                                      {"invalid users", "bob"},
                                      {"read only", "maybe"},
                                      {"write list", "carl"}});
  const std::vector<std::string> want = {
      "force user = nobody (not kept by the settings)",
      "hosts deny = 10.0.0.5 (not kept by the settings)",
      "vfs objects = recycle full_audit (vfs modules other than recycle)",
      "recycle:keeptree = no (the settings keep their own recycle bin)",
      "invalid users = bob (not kept by the settings)",
      "read only = maybe (not a yes or no)",
      "write list = carl (not in valid users)",
  };
  EXPECT_EQ(plan.refused, want);
  // Every account, or a reader that may write through a group, cannot be told.
  EXPECT_EQ(adoptValues({{"path", "/x"}}).refused,
            std::vector<std::string>{"valid users =  (every account may connect; the settings name each user and group)"});
  // With read only no, @staff is not in the read list and so writes. bob, who may belong to it,
  // cannot be told to read only.
  EXPECT_EQ(adoptValues({{"path", "/x"}, {"valid users", "@staff bob"}, {"read only", "no"}, {"read list", "bob"}}).refused,
            std::vector<std::string>{"read list = bob (beside a group with write access)"});
  // A guest share needs no valid users, so the writable guest share is the only refusal.
  EXPECT_EQ(adoptValues({{"path", "/x"}, {"guest ok", "yes"}, {"read only", "no"}}).refused,
            std::vector<std::string>{"guest ok = yes (guests could write; the settings let guests only read)"});
}

}  // namespace brindle::fileserver
