/*
 * Tests the text and JSON reports of Findings: column widths, order, the summary counts, an empty
 * report, and the escaping of quotes, backslashes, control characters, bytes that are not UTF-8
 * and characters copied as they are.
 */
#include "service/findings.h"

#include <gtest/gtest.h>

namespace brindle::fileserver {
namespace {

TEST(Findings, TextKeepsOrderAndCountsEachLevel) {
  Findings f;
  f.passed("share docs", "folder /srv/docs exists");
  // A subject over 20 characters pushes its message right rather than being cut.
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

TEST(Findings, JsonHoldsEveryFieldEscaped) {
  Findings f;
  f.passed("share docs", "plain");
  f.failed("share \"q\"", std::string("back\\slash\ttab\nline\x01\x7f bad\xff\xc3 ok \xc3\xa4 \xe2\x80\xa8"));
  f.record(Finding{"fail", "share docs", "user ann: configured read and write, enforced no access: why", "docs",
                   "user ann", "read and write", "no access"});
  EXPECT_EQ(findingsJson(f),
            "[\n"
            "{\"level\":\"ok\",\"subject\":\"share docs\",\"message\":\"plain\"},\n"
            "{\"level\":\"fail\",\"subject\":\"share \\\"q\\\"\",\"message\":"
            "\"back\\\\slash\\ttab\\nline\\u0001\\u007f bad\xef\xbf\xbd\xef\xbf\xbd ok \xc3\xa4 \xe2\x80\xa8\"},\n"
            "{\"level\":\"fail\",\"subject\":\"share docs\",\"message\":\"user ann: configured read and write, "
            "enforced no access: why\",\"share\":\"docs\",\"principal\":\"user ann\",\"configured\":\"read and "
            "write\",\"enforced\":\"no access\"}\n"
            "]\n");
  // An empty list still gives both brackets, each on its own line.
  EXPECT_EQ(findingsJson(Findings{}), "[\n]\n");
}

}  // namespace
}  // namespace brindle::fileserver
