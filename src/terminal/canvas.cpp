/*
 * Composes one frame in memory. newCanvas picks the environment's palette and fills a grid with
 * background blanks, then put, fill, field and box draw into it through setCell, and output turns
 * the grid into one string. Each cell holds an index into an interned style table, where index 0
 * is the background, and a one-based index into a side table of combining marks. A wide character
 * takes its own cell plus a kWideTail cell after it.
 */
#include "terminal/canvas.h"

#include <algorithm>

#include "common/utf8.h"
#include "terminal/term.h"
#include "terminal/text_fit.h"

namespace brindle::fileserver {

Palette basicPalette() { return {"37;40", "37;44", "37;40", "37;40", "1;96;40", "30;106", "30;40"}; }

Palette extendedPalette() {
  return {"38;5;252;48;5;234", "38;5;252;48;5;236", "38;5;250;48;5;235", "38;5;250;48;5;234",
          "38;5;115;48;5;236", "38;5;233;48;5;115", "38;5;232;48;5;232"};
}

Palette currentPalette() {
  // Only a TERM containing "256color" or a COLORTERM of exactly "truecolor" selects the extended
  // palette; "xterm-88color" or "24bit" stay basic.
  if (env("TERM").find("256color") != std::string::npos || env("COLORTERM") == "truecolor") return extendedPalette();
  return basicPalette();
}

deskCanvas newCanvas(int w, int h, bool colour) {
  w = std::max(w, 1);
  h = std::max(h, 1);
  deskCanvas c;
  c.w = w;
  c.h = h;
  c.colour = colour;
  Palette p = currentPalette();
  c.bg = std::move(p.bg);
  c.panel = std::move(p.panel);
  c.rail = std::move(p.rail);
  c.muted = std::move(p.muted);
  c.accent = std::move(p.accent);
  c.selected = std::move(p.selected);
  c.shadow = std::move(p.shadow);
  // Interned first so that index 0, which every fresh cell carries, is the background.
  c.styles_.push_back(c.bg);
  c.cells.assign(static_cast<size_t>(w) * h, cell{U' ', 0, 0});
  return c;
}

// Equal strings share one index, so output() can detect style changes by comparing numbers.
std::uint32_t deskCanvas::intern(std::string_view style) {
  for (size_t i = 0; i < styles_.size(); ++i) {
    if (styles_[i] == style) return static_cast<std::uint32_t>(i);
  }
  styles_.emplace_back(style);
  return static_cast<std::uint32_t>(styles_.size() - 1);
}

// Coordinates must lie on the canvas. With 中 in cells 0-1, writing at 1 blanks cell 0 and writing
// at 0 blanks cell 1; each blanked cell keeps its style and loses its marks.
void deskCanvas::setCell(int x, int y, cell c) {
  cell* row = &cells[static_cast<size_t>(y) * w];
  if (row[x].ch == kWideTail && x > 0) row[x - 1] = cell{U' ', row[x - 1].style, 0};
  if (x + 1 < w && row[x + 1].ch == kWideTail) row[x + 1] = cell{U' ', row[x + 1].style, 0};
  row[x] = c;
}

void deskCanvas::put(int x, int y, std::string_view s, std::string_view style) {
  if (y < 0 || y >= h) return;
  const std::uint32_t st = intern(style);
  int col = x;
  int last = -1;  // the cell that takes the combining marks that follow
  for (char32_t ch : cleanPoints(s)) {
    const int width = cellWidth(ch);
    if (width == 0) {
      // A mark with no drawn character before it on this row is dropped, whether at the start of
      // the text or after a clipped character.
      if (last < 0) continue;
      cell& c = cells[static_cast<size_t>(y) * w + last];
      if (c.marks == 0) {
        marks_.emplace_back();
        c.marks = static_cast<std::uint32_t>(marks_.size());
      }
      marks_[c.marks - 1].push_back(ch);
      continue;
    }
    if (col >= w) break;
    last = -1;
    // Width-1 characters left of column 0 are skipped but still advance col; a wide one is drawn
    // only when both its cells are on the canvas.
    if (width == 1 || (col >= 0 && col + 1 < w)) {
      if (col >= 0) {
        setCell(col, y, cell{ch, st, 0});
        if (width == 2) setCell(col + 1, y, cell{kWideTail, st, 0});
        last = col;
      }
    } else {
      // A wide character cut by an edge leaves spaces on its visible cells: at col -1 only cell 0,
      // at col w-1 only the last cell.
      for (int i = std::max(col, 0); i < std::min(col + 2, w); ++i) setCell(i, y, cell{U' ', st, 0});
    }
    col += width;
  }
}

void deskCanvas::fill(int x, int y, int fw, int fh, std::string_view style) {
  const std::uint32_t st = intern(style);
  // Clipping keeps setCell in bounds; a rectangle entirely off the canvas draws nothing.
  const int x0 = std::max(x, 0), x1 = std::min(x + fw, w);
  const int y0 = std::max(y, 0), y1 = std::min(y + fh, h);
  for (int row = y0; row < y1; ++row) {
    for (int col = x0; col < x1; ++col) setCell(col, row, cell{U' ', st, 0});
  }
}

void deskCanvas::field(int x, int y, int width, std::u32string_view text, int cursor) {
  if (width <= 0) return;
  fill(x, y, width, 1, panel);
  const int len = static_cast<int>(text.size());
  cursor = std::clamp(cursor, 0, len);
  // col[i]: the cell where code point i starts, counted from the text's start.
  std::vector<int> col(static_cast<size_t>(len) + 1, 0);
  for (int i = 0; i < len; ++i) col[i + 1] = col[i] + cellWidth(text[static_cast<size_t>(i)]);
  const auto at = [&](int i) { return text[static_cast<size_t>(i)]; };
  // Scroll so that the cursor cell ends in the field's last column at the
  // latest; the first character shown is never a lone combining mark.
  const int cursorWidth = cursor < len ? std::max(cellWidth(at(cursor)), 1) : 1;
  // This is how many cells must scroll off. Width 5, "0123456789", cursor 7: need = 7+1-5 = 3, so
  // start is 3 and "34567" shows with the cursor on 7 in the last column.
  const int need = col[cursor] + cursorWidth - width;
  int start = 0;
  while (start < cursor && (col[start] < need || cellWidth(at(start)) == 0)) ++start;
  const int origin = col[start];
  for (int i = start; i < len;) {
    int next = i + 1;
    while (next < len && cellWidth(at(next)) == 0) ++next;
    // Each character is drawn together with its following marks; a group that would pass the
    // field's end stops drawing, so no half of a wide character shows.
    if (col[next] - origin > width) break;
    const bool current = cursor >= i && cursor < next;
    put(x + col[i] - origin, y, encodeUtf8(text.substr(static_cast<size_t>(i), static_cast<size_t>(next - i))),
        current ? selected : panel);
    i = next;
  }
  // A cursor past the end of the text gets its own selected blank cell when room remains.
  if (cursor >= len && col[len] - origin < width) put(x + col[len] - origin, y, " ", selected);
}

void deskCanvas::box(int x, int y, int bw, int bh, std::string_view title) {
  if (bw < 3 || bh < 3) return;
  const GlyphSet g = glyphs();
  const bool ascii = g.horizontal == "-";
  const std::string tl = ascii ? "+" : "\u256D", tr = ascii ? "+" : "\u256E";
  const std::string bl = ascii ? "+" : "\u2570", br = ascii ? "+" : "\u256F";
  // The shadow sits one cell right and down; the panel drawn next leaves only its right column and
  // bottom row visible.
  fill(x + 1, y + 1, bw, bh, shadow);
  fill(x, y, bw, bh, panel);
  std::string line;
  for (int i = 0; i < bw - 2; ++i) line += g.horizontal;
  put(x, y, tl + line + tr, accent);
  put(x, y + bh - 1, bl + line + br, accent);
  for (int row = y + 1; row <= y + bh - 2; ++row) {
    put(x, row, g.vertical, accent);
    put(x + bw - 1, row, g.vertical, accent);
  }
  if (title.empty() || bw - 4 <= 0) return;
  // Appended piece by piece: g++ 12 at -O2 and above gives a false -Wrestrict
  // for a literal followed by a temporary string.
  std::string padded = " ";
  padded += title;
  padded += ' ';
  std::string t = fit(padded, bw - 4);
  while (!t.empty() && t.back() == ' ') t.pop_back();
  // Trailing spaces are trimmed and one is added back: at width 14, "Shares" puts " Shares " at
  // x+2, giving "╭─ Shares ───╮".
  put(x + 2, y, t + " ", accent);
}

std::string deskCanvas::output() const {
  std::string out;
  out.reserve(cells.size() + static_cast<size_t>(h) * 2 + 64);
  out += "\033[H";
  std::uint32_t last = 0;
  bool any = false;
  for (int row = 0; row < h; ++row) {
    if (row > 0) out += "\r\n";
    const cell* c = &cells[static_cast<size_t>(row) * w];
    for (int col = 0; col < w; ++col, ++c) {
      if (c->ch == kWideTail) continue;  // drawn by the wide character before it
      // any forces an SGR before the first drawn cell; last carries over between rows, so a run
      // continues across row breaks.
      if (colour && (!any || c->style != last)) {
        out += "\033[";
        out += styles_[c->style];
        out += 'm';
        last = c->style;
        any = true;
      }
      if (c->ch < 0x80) {
        out.push_back(static_cast<char>(c->ch));
      } else {
        appendUtf8(out, c->ch);
      }
      if (c->marks != 0) appendMarks(out, *c);
    }
  }
  if (colour) out += "\033[0m";
  return out;
}

void deskCanvas::appendMarks(std::string& out, const cell& c) const {
  for (char32_t m : marks_[c.marks - 1]) appendUtf8(out, m);
}

std::string deskCanvas::text(int x, int y) const {
  const cell& c = at(x, y);
  std::string out;
  if (c.ch == kWideTail) return out;
  appendUtf8(out, c.ch);
  if (c.marks != 0) appendMarks(out, c);
  return out;
}

}  // namespace brindle::fileserver
