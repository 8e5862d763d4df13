#include "store/samba_syntax.h"

#include <gtest/gtest.h>

#include <string>

namespace brindle::fileserver {

namespace {

// The white space after the backslash is each character testparm trims before
// it joins the next line.
TEST(SambaSyntax, ContinuationAfterTrimmedWhiteSpace) {
  struct Case {
    std::string line;
    size_t want;
  } cases[] = {
      {"abc\\", 3},        {"abc\\ ", 3},      {"abc\\\t", 3},  {"abc\\\v", 3}, {"abc\\\f", 3},
      {"abc\\\r", 3},      {"abc\\ \t\r ", 3}, {"abc", std::string::npos},     {"a\\bc", std::string::npos},
      {"", std::string::npos}, {" \t", std::string::npos},  {"\\", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(sambaContinuation(c.line), c.want) << c.line;
    EXPECT_EQ(isSambaContinued(c.line), c.want != std::string::npos) << c.line;
  }
}

TEST(SambaSyntax, NamesIgnoreLetterCase) {
  EXPECT_TRUE(isSameSambaName("Global", "gLOBAL"));
  EXPECT_FALSE(isSameSambaName("global", "globa"));
}

}  // namespace

}  // namespace brindle::fileserver
