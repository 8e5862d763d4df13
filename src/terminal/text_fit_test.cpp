#include "terminal/text_fit.h"

#include <gtest/gtest.h>

namespace brindle::fileserver {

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

TEST(CellWidth, WideCombiningAndZeroWidth) {
  const struct {
    char32_t c;
    int want;
  } cases[] = {
      {U'a', 1},      {U'~', 1},      {0x00E9, 1},  // é
      {0x2500, 1},    {0x256D, 1},    {0x25B8, 1}, {0x00B7, 1},  // the line glyphs and the hint dot
      {0x4E2D, 2},    {0x3000, 2},    {0xFF21, 2},  // CJK, ideographic space, fullwidth A
      {0x1F600, 2},   {0xAC00, 2},    // emoji, Hangul syllable
      {0x0301, 0},    {0x20DD, 0},    {0x200B, 0}, {0x200D, 0}, {0xFE0F, 0},  // combining and zero-width
      {0x09, 0},      {0x7F, 0},      {0x85, 0},   // controls
      {0xFFFD, 1},
  };
  for (const auto& c : cases) EXPECT_EQ(cellWidth(c.c), c.want) << std::hex << static_cast<unsigned>(c.c);
  EXPECT_EQ(textWidth("\xE4\xB8\xAD\xE6\x96\x87 e\xCC\x81\t"), 6) << "two CJK, a space, e with a mark";
}

// Wide and combining text for the cases below: 中 and 文 (two cells each),
// e with a combining acute accent (one cell).
const std::string kZh = "\xE4\xB8\xAD", kWen = "\xE6\x96\x87", kE = "e\xCC\x81";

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
      // Cells, not code points.
      {kZh + kWen, 4, kZh + kWen},          {kZh + kWen, 6, kZh + kWen + "  "},
      {kZh + kWen + "x", 4, kZh + ".."},    {"a" + kZh + kWen, 4, "a .."},  // no half character
      {kZh + kWen, 3, " .."},           {kZh + kWen, 1, " "},
      {kE + kE + kE, 3, kE + kE + kE},      {kE + kE + kE + kE, 3, kE + ".."},
      {kE + "b", 4, kE + "b  "},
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
      {kZh + kWen + " " + kZh, 5, {kZh + kWen, kZh}},
      {kZh + kWen + kZh, 5, {kZh + kWen, kZh}},
      {kZh + kWen, 1, {kZh, kWen}},  // a wide character alone on a line too narrow for it
      {kE + kE + " " + kE, 4, {kE + kE + " " + kE}},
      {"anything", 0, {}},
      {"anything", -1, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(wrap(c.in, c.width), c.want) << testing::PrintToString(c.in) << " at " << c.width;
}

TEST(DisplayLines, CrLfAndTrailingBreak) {
  EXPECT_EQ(displayLines(""), Lines{""});
  EXPECT_EQ(displayLines("a\r\nb\n"), (Lines{"a", "b", ""}));
  EXPECT_EQ(displayLines("a\rb\r\r\n"), (Lines{"a\rb\r", ""}));
}

}  // namespace

}  // namespace brindle::fileserver
