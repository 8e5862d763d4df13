#include "service/findings.h"

#include <gtest/gtest.h>

namespace brindle::fileserver {
namespace {

TEST(Findings, TextKeepsOrderAndCountsEachLevel) {
  Findings f;
  f.passed("share docs", "folder /srv/docs exists");
  f.failed("a-subject-longer-than-twenty", "reason");
  f.warned("nfs", "skipped");
  EXPECT_EQ(f.failures(), 1u);
  EXPECT_EQ(findingsText(f),
            "ok   share docs           folder /srv/docs exists\n"
            "fail a-subject-longer-than-twenty reason\n"
            "warn nfs                  skipped\n"
            "summary: 1 ok, 1 warn, 1 fail\n");
}

TEST(Findings, EmptyIsOnlyTheSummary) { EXPECT_EQ(findingsText(Findings{}), "summary: 0 ok, 0 warn, 0 fail\n"); }

}  // namespace
}  // namespace brindle::fileserver
