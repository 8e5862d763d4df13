/*
 * Checks the canvas under fixed environments. Each test pins TERM, COLORTERM and BRINDLE_ASCII,
 * draws on a small fresh canvas and compares rows, per-cell style roles or exact output bytes. In
 * the role strings, as the fill and box cases show, g is background, p panel, s selected, a accent
 * and h shadow.
 */
#include "terminal/canvas.h"

#include <gtest/gtest.h>

#include "unit/test_support.h"

namespace brindle::fileserver {

namespace {

// The environment that decides palette and glyphs, fixed for a test.
struct Looks {
  EnvScope env;
  // The defaults pin the basic palette and line glyphs; COLORTERM is unset so that only TERM picks
  // the palette.
  explicit Looks(bool extended = false, bool ascii = false)
      : env({{"TERM", extended ? "xterm-256color" : "xterm"},
             {"COLORTERM", std::nullopt},
             {"BRINDLE_ASCII", ascii ? "1" : "0"},
             {"LC_ALL", "C.UTF-8"}}) {}
};

std::string row(const deskCanvas& c, int y) { return canvasRow(c, y); }
std::string roles(const deskCanvas& c, int y) { return canvasRoles(c, y); }

TEST(Canvas, PaletteFromTheEnvironment) {
  const struct {
    std::optional<std::string> term, colorterm;
    bool extended;
  } cases[] = {
      {"xterm", std::nullopt, false},     {"xterm-256color", std::nullopt, true}, {"xterm-88color", std::nullopt, false},
      {"tmux-256color", "", true},        {"xterm", "truecolor", true},           {"xterm", "24bit", false},
      {std::nullopt, "truecolor", true},
  };
  // Each case builds its canvas inside its own EnvScope; the at(1,1) check shows that a fresh
  // cell's style is the palette's background.
  for (const auto& c : cases) {
    EnvScope e({{"TERM", c.term}, {"COLORTERM", c.colorterm}});
    const deskCanvas d = newCanvas(2, 2, false);
    const Palette want = c.extended ? extendedPalette() : basicPalette();
    EXPECT_EQ(d.panel, want.panel) << c.term.value_or("-");
    EXPECT_EQ(d.selected, want.selected);
    EXPECT_EQ(d.shadow, want.shadow);
    EXPECT_EQ(d.styleOf(d.at(1, 1)), want.bg);
  }
  EXPECT_EQ(basicPalette().accent, "1;96;40");
  EXPECT_EQ(extendedPalette().rail, "38;5;250;48;5;235");
}

TEST(Canvas, PutClipsAndCleans) {
  Looks looks;
  const struct {
    int x, y;
    std::string text;
    std::string row0, row1;
  } cases[] = {
      {-2, 0, "abcd", "cd    ", "      "},
      {4, 1, "abcd", "      ", "    ab"},
      {1, 0, "a\tb", " ab   ", "      "},
      {0, 2, "abcd", "      ", "      "},
      {0, -1, "abcd", "      ", "      "},
      {0, 1, "\xC3\xA9\xE2\x94\x80", "      ", "\xC3\xA9\xE2\x94\x80    "},
  };
  // At x -2 "abcd" loses "ab", and at x 4 only "ab" fits; rows 2 and -1 are off the canvas and
  // change nothing; the tab is dropped, and é and ─ take one cell each.
  for (const auto& c : cases) {
    deskCanvas d = newCanvas(6, 2, true);
    d.put(c.x, c.y, c.text, d.panel);
    EXPECT_EQ(row(d, 0), c.row0) << c.text << " at " << c.x << "," << c.y;
    EXPECT_EQ(row(d, 1), c.row1) << c.text << " at " << c.x << "," << c.y;
  }
}

// 中 (two cells) and e with a combining acute accent (one cell).
const std::string kZh = "\xE4\xB8\xAD", kE = "e\xCC\x81";

TEST(Canvas, WideAndCombiningCharacters) {
  Looks looks;
  const struct {
    int x;
    std::string text;
    std::string row;
  } cases[] = {
      {0, kZh + "ab", kZh + "ab  "},
      {1, kE + kE + "x", " " + kE + kE + "x  "},
      {5, kZh, "      "},         // cut by the right edge: a space for its half
      {-1, kZh + "a", " a    "},   // cut by the left edge
      {4, "a" + kZh, "    a "},
      {0, "\xCC\x81x", "x     "},  // a mark without a character is dropped
  };
  for (const auto& c : cases) {
    deskCanvas d = newCanvas(6, 1, true);
    d.put(c.x, 0, c.text, d.panel);
    EXPECT_EQ(row(d, 0), c.row) << c.text << " at " << c.x;
    // There is one role per cell, six whatever the marks or wide characters.
    EXPECT_EQ(roles(d, 0).size(), 6u);
  }
  // Overwriting either half of a wide character blanks the other half.
  deskCanvas d = newCanvas(6, 1, false);
  // Three 中 fill cells 0-5. x at 1 blanks the first one's lead; y at 4 lands on the third's lead
  // and blanks its tail at 5, leaving the middle 中 intact.
  d.put(0, 0, kZh + kZh + kZh, d.panel);
  d.put(1, 0, "x", d.panel);
  d.put(4, 0, "y", d.panel);
  EXPECT_EQ(row(d, 0), " x" + kZh + "y ");
  EXPECT_EQ(d.output(), "\033[H x" + kZh + "y ") << "the second half of a wide character is not written";
  d = newCanvas(4, 1, true);
  d.put(0, 0, kE + kZh, d.panel);
  // The panel run covers e with its mark and 中; the one remaining cell keeps the background and
  // opens a new run before the reset.
  EXPECT_EQ(d.output(), "\033[H\033[37;44m" + kE + kZh + "\033[37;40m \033[0m");
}

TEST(Canvas, FillClipsToTheCanvas) {
  Looks looks;
  deskCanvas d = newCanvas(5, 3, true);
  d.put(0, 0, "xxxxx", d.bg);
  // The first rectangle clips to cells 0-1 of row 0; the second clips to columns 3-4 of rows 1-2.
  d.fill(-1, -1, 3, 2, d.panel);
  d.fill(3, 1, 10, 10, d.shadow);
  EXPECT_EQ(row(d, 0), "  xxx");
  EXPECT_EQ(roles(d, 0), "ppggg");
  EXPECT_EQ(roles(d, 1), "ggghh");
  EXPECT_EQ(roles(d, 2), "ggghh");
}

TEST(Canvas, Field) {
  Looks looks;
  const struct {
    int width;
    std::u32string text;
    int cursor;
    std::string shown, styles;
  } cases[] = {
      {5, U"", 0, "       ", "gsppppg"},
      {5, U"abc", 3, " abc   ", "gpppspg"},
      {5, U"abc", 1, " abc   ", "gpspppg"},
      {5, U"0123456789", 10, " 6789  ", "gppppsg"},
      {5, U"0123456789", 7, " 34567 ", "gppppsg"},
      {5, U"0123456789", 2, " 01234 ", "gppsppg"},
      {0, U"abc", 0, "       ", "ggggggg"},
      // Cells, not code points: the cursor cell stays in the field.
      {5, U"\u4E2D\u6587", 2, " \u4E2D\u6587  ", "gppppsg"},
      {5, U"\u4E2D\u6587x", 3, " \u6587x   ", "gpppspg"},  // scrolled by a whole character
      {5, U"\u4E2D\u6587x", 1, " \u4E2D\u6587x ", "gppsspg"},
      {5, U"abcd\u4E2D", 0, " abcd  ", "gsppppg"},  // no half of a wide character at the end
      {5, U"e\u0301e\u0301", 4, " e\u0301e\u0301    ", "gppsppg"},
  };
  for (const auto& c : cases) {
    deskCanvas d = newCanvas(7, 1, true);
    // The field starts at column 1 of a 7-cell row, so the first and last roles stay g. For "中文x"
    // with cursor 3, col[3] = 5 gives need 1, and start skips the whole 中.
    d.field(1, 0, c.width, c.text, c.cursor);
    EXPECT_EQ(row(d, 0), c.shown) << c.cursor;
    EXPECT_EQ(roles(d, 0), c.styles) << c.cursor;
  }
}

TEST(Canvas, BoxLineGlyphs) {
  Looks looks;
  deskCanvas d = newCanvas(7, 6, true);
  // For a 5x4 box at (1,1), the shadow shows in column 6 of rows 2-4 and in row 5 from column 2.
  d.box(1, 1, 5, 4, "");
  const std::vector<std::string> rows = {"       ", " ╭───╮ ", " │   │ ", " │   │ ", " ╰───╯ ", "       "};
  const std::vector<std::string> styles = {"ggggggg", "gaaaaag", "gapppah", "gapppah", "gaaaaah", "gghhhhh"};
  for (int y = 0; y < 6; ++y) {
    EXPECT_EQ(row(d, y), rows[y]) << y;
    EXPECT_EQ(roles(d, y), styles[y]) << y;
  }
}

TEST(Canvas, BoxSmallestAndAscii) {
  {
    // BRINDLE_ASCII set to 1 switches the lines to +, - and |.
    Looks looks(false, true);
    deskCanvas d = newCanvas(4, 4, true);
    d.box(0, 0, 3, 3, "");
    EXPECT_EQ(row(d, 0), "+-+ ");
    EXPECT_EQ(row(d, 1), "| | ");
    EXPECT_EQ(row(d, 2), "+-+ ");
  }
  Looks looks;
  deskCanvas d = newCanvas(4, 4, true);
  // Width 2 and height 2 are each below the minimum of 3.
  d.box(0, 0, 2, 4, "t");
  d.box(0, 0, 4, 2, "t");
  for (int y = 0; y < 4; ++y) EXPECT_EQ(roles(d, y), "gggg") << "a box below 3 cells draws nothing";
}

TEST(Canvas, BoxTitle) {
  Looks looks;
  const struct {
    int w;
    std::string title, top;
  } cases[] = {
      {14, "Shares", "╭─ Shares ───╮"},
      {12, "Shares", "╭─ Shares ─╮"},
      {11, "Shares", "╭─ Shar.. ╮"},   // longer than w - 6: cut, one space after
      {10, "Shares", "╭─ Sha.. ╮"},
      {9, "a b", "╭─ a b ─╮"},
  };
  // Widths 11 and 10 are too narrow for the title, so it is cut and a single space precedes the
  // corner; width 9 keeps "a b" with its inner space.
  for (const auto& c : cases) {
    deskCanvas d = newCanvas(c.w, 3, true);
    d.box(0, 0, c.w, 3, c.title);
    EXPECT_EQ(row(d, 0), c.top) << c.w;
  }
}

TEST(Canvas, OutputBytes) {
  const std::string esc = "\033";
  {
    Looks looks;
    // A fresh canvas emits one background SGR and the final reset; without colour only the home
    // sequence and the cells remain.
    EXPECT_EQ(newCanvas(2, 2, true).output(), esc + "[H" + esc + "[37;40m  \r\n  " + esc + "[0m");
    EXPECT_EQ(newCanvas(2, 2, false).output(), esc + "[H  \r\n  ");
    // A style run continues across the row break; a change opens a new run.
    deskCanvas d = newCanvas(3, 2, true);
    d.put(2, 0, "\xC3\xA9", d.panel);
    d.put(0, 1, "x", d.panel);
    d.put(1, 1, "y", d.bg);
    EXPECT_EQ(d.output(), esc + "[H" + esc + "[37;40m  " + esc + "[37;44m\xC3\xA9\r\nx" + esc + "[37;40my " + esc + "[0m");
    // Turning colour off after drawing changes only the output, not the cells.
    d.colour = false;
    EXPECT_EQ(d.output(), esc + "[H  \xC3\xA9\r\nxy ");
  }
  Looks looks(true);
  // The extended palette's background and selected strings appear verbatim.
  deskCanvas d = newCanvas(2, 1, true);
  d.put(1, 0, "s", d.selected);
  EXPECT_EQ(d.output(), esc + "[H" + esc + "[38;5;252;48;5;234m " + esc + "[38;5;233;48;5;115ms" + esc + "[0m");
}

}  // namespace

}  // namespace brindle::fileserver
