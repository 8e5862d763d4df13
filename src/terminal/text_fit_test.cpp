#include "terminal/text_fit.h"

#include <gtest/gtest.h>

namespace {

using Lines = std::vector<std::string>;

TEST(Clean, DropsControlCharacters) {
  const struct {
    std::string in, want;
  } cases[] = {
      {"plain text", "plain text"},
      {"a\tb\r\nc\x1b[1md", "abc[1md"},
      {"\x7f" "x\xC2\x85y\xC2\x9F" "z\xC2\xA0", "xyz\xC2\xA0"},  // DEL, C1 controls go; NBSP stays
      {"caf\xC3\xA9 \xE2\x94\x80", "caf\xC3\xA9 \xE2\x94\x80"},
      {"bad\xFF" "byte\xC3", "bad\xEF\xBF\xBD" "byte\xEF\xBF\xBD"},  // invalid bytes become U+FFFD
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(clean(c.in), c.want) << testing::PrintToString(c.in);
}

TEST(Fit, ExactWidth) {
  const struct {
    std::string in;
    int n;
    std::string want;
  } cases[] = {
      {"abcdef", 4, "ab.."}, {"abcdef", 2, "ab"},   {"abcdef", 1, "a"},   {"abcdef", 3, "a.."},
      {"abcdef", 6, "abcdef"}, {"ab", 4, "ab  "}, {"ab", 0, ""},        {"ab", -3, ""},
      {"", 3, "   "},        {"a\tb", 3, "ab "},  {"\xC3\xA9\xC3\xA9\xC3\xA9", 2, "\xC3\xA9\xC3\xA9"},
      {"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", 3, "\xC3\xA9.."},
  };
  for (const auto& c : cases) EXPECT_EQ(fit(c.in, c.n), c.want) << c.in << " to " << c.n;
}

TEST(Wrap, Lines) {
  const struct {
    std::string in;
    int width;
    Lines want;
  } cases[] = {
      {"", 10, {""}},
      {"a\n\nb", 10, {"a", "", "b"}},
      {"a\r\nb\n", 10, {"a", "b", ""}},
      {"abcdefghij", 4, {"abcd", "efgh", "ij"}},
      {"aa bb cc", 5, {"aa bb", "cc"}},
      {"aa abcdefghij", 4, {"aa", "abcd", "efgh", "ij"}},
      {"  lead   and  runs  ", 20, {"lead and runs"}},
      {"tab\tjoins words", 20, {"tabjoins words"}},
      {"   ", 5, {""}},
      {"\xC3\xA9\xC3\xA9 \xC3\xA9\xC3\xA9", 5, {"\xC3\xA9\xC3\xA9 \xC3\xA9\xC3\xA9"}},
      {"\xC3\xA9\xC3\xA9 \xC3\xA9\xC3\xA9", 4, {"\xC3\xA9\xC3\xA9", "\xC3\xA9\xC3\xA9"}},
      {"x", 1, {"x"}},
      {"anything", 0, {}},
      {"anything", -1, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(wrap(c.in, c.width), c.want) << testing::PrintToString(c.in) << " at " << c.width;
}

TEST(SplitLines, CrLfAndTrailingBreak) {
  EXPECT_EQ(splitLines(""), Lines{""});
  EXPECT_EQ(splitLines("a\r\nb\n"), (Lines{"a", "b", ""}));
  EXPECT_EQ(splitLines("a\rb\r\r\n"), (Lines{"a\rb\r", ""}));
}

}  // namespace
