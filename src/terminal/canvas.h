// The screen canvas: a grid of character cells composed in memory and
// rendered as one text of characters and SGR sequences, written with one
// write. A canvas is built for one frame and then discarded.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace brindle::fileserver {

// The second cell of a wide character holds this instead of a character.
inline constexpr char32_t kWideTail = 0;

// One character cell. A wide character fills its cell and the next (which
// holds kWideTail); combining marks ride on the cell of their character.
// `style` is an index into the owning canvas's style table (see
// deskCanvas::styleOf), so that cells stay small and styles compare as
// numbers; `marks` is 0 or one more than the index of the cell's combining
// marks in the canvas.
struct cell {
  char32_t ch = U' ';
  std::uint32_t style = 0;
  std::uint32_t marks = 0;
};

// SGR parameters (without ESC [ and m) for each style role.
struct Palette {
  std::string bg;        // canvas background
  std::string panel;     // box interior, list rows, message lines, input field
  std::string rail;      // the two header rows
  std::string muted;     // footer hint, position indicator, list message, too-small message
  std::string accent;    // box border and box title
  std::string selected;  // highlighted list row, selected button, input cursor cell
  std::string shadow;    // box shadow
};
Palette basicPalette();
Palette extendedPalette();
// The extended palette when TERM contains "256color" or COLORTERM is
// "truecolor", else the basic one.
Palette currentPalette();

struct deskCanvas {
  int w = 0;
  int h = 0;
  std::vector<cell> cells;  // row-major: cells[y * w + x]
  bool colour = false;      // whether output() emits SGR sequences
  std::string bg, panel, rail, muted, accent, selected, shadow;

  const cell& at(int x, int y) const { return cells[static_cast<size_t>(y) * w + x]; }
  // The SGR parameters of a cell of this canvas.
  const std::string& styleOf(const cell& c) const { return styles_[c.style]; }
  // What the cell at x, y shows as UTF-8: its character with its combining
  // marks, or "" for the second half of a wide character.
  std::string text(int x, int y) const;

  // Writes the cleaned text from column x of row y; cells outside the canvas
  // are skipped but still count, so text may start left of the canvas. A wide
  // character cut by the canvas's edge shows as a space.
  void put(int x, int y, std::string_view s, std::string_view style);
  // Blanks the part of the rectangle that lies on the canvas.
  void fill(int x, int y, int w, int h, std::string_view style);
  // A one-line input field of `width` cells showing `text` scrolled so that
  // the cursor cell (in the `selected` style) is visible.
  void field(int x, int y, int width, std::u32string_view text, int cursor);
  // A framed panel with a shadow and an optional title on its top border.
  // Nothing is drawn when w or h is below 3.
  void box(int x, int y, int w, int h, std::string_view title);
  // Cursor home, the rows joined by CR LF, an SGR sequence wherever the style
  // changes along the rows (when colour is on), and a final reset.
  std::string output() const;

 private:
  friend deskCanvas newCanvas(int w, int h, bool colour);
  std::uint32_t intern(std::string_view style);
  // Sets a cell; overwriting half of a wide character blanks its other half.
  void setCell(int x, int y, cell c);
  void appendMarks(std::string& out, const cell& c) const;
  std::vector<std::string> styles_;
  std::vector<std::u32string> marks_;
};

// A canvas of w by h cells (each at least 1), every cell a space in the `bg`
// style, with the palette of the environment.
deskCanvas newCanvas(int w, int h, bool colour);

}  // namespace brindle::fileserver
