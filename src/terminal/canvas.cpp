#include "terminal/canvas.h"

#include <algorithm>

#include "common/utf8.h"
#include "terminal/term.h"
#include "terminal/text_fit.h"

palette basicPalette() { return {"37;40", "37;44", "37;40", "37;40", "1;96;40", "30;106", "30;40"}; }

palette extendedPalette() {
  return {"38;5;252;48;5;234", "38;5;252;48;5;236", "38;5;250;48;5;235", "38;5;250;48;5;234",
          "38;5;115;48;5;236", "38;5;233;48;5;115", "38;5;232;48;5;232"};
}

palette currentPalette() {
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
  palette p = currentPalette();
  c.bg = std::move(p.bg);
  c.panel = std::move(p.panel);
  c.rail = std::move(p.rail);
  c.muted = std::move(p.muted);
  c.accent = std::move(p.accent);
  c.selected = std::move(p.selected);
  c.shadow = std::move(p.shadow);
  c.styles_.push_back(c.bg);
  c.cells.assign(static_cast<size_t>(w) * h, cell{U' ', 0});
  return c;
}

std::uint32_t deskCanvas::intern(std::string_view style) {
  for (size_t i = 0; i < styles_.size(); ++i) {
    if (styles_[i] == style) return static_cast<std::uint32_t>(i);
  }
  styles_.emplace_back(style);
  return static_cast<std::uint32_t>(styles_.size() - 1);
}

void deskCanvas::put(int x, int y, std::string_view s, std::string_view style) {
  if (y < 0 || y >= h) return;
  const std::uint32_t st = intern(style);
  int col = x;
  for (char32_t ch : cleanPoints(s)) {
    if (col >= w) break;
    if (col >= 0) cells[static_cast<size_t>(y) * w + col] = cell{ch, st};
    ++col;
  }
}

void deskCanvas::fill(int x, int y, int fw, int fh, std::string_view style) {
  const std::uint32_t st = intern(style);
  const int x0 = std::max(x, 0), x1 = std::min(x + fw, w);
  const int y0 = std::max(y, 0), y1 = std::min(y + fh, h);
  for (int row = y0; row < y1; ++row) {
    for (int col = x0; col < x1; ++col) cells[static_cast<size_t>(row) * w + col] = cell{U' ', st};
  }
}

void deskCanvas::field(int x, int y, int width, std::u32string_view text, int cursor) {
  if (width <= 0) return;
  fill(x, y, width, 1, panel);
  const int len = static_cast<int>(text.size());
  cursor = std::clamp(cursor, 0, len);
  const int start = cursor >= width ? cursor - width + 1 : 0;
  for (int i = start; i < len && i - start < width; ++i) {
    std::string one;
    appendUtf8(one, text[static_cast<size_t>(i)]);
    put(x + i - start, y, one, i == cursor ? selected : panel);
  }
  if (cursor >= len && cursor - start < width) put(x + cursor - start, y, " ", selected);
}

void deskCanvas::box(int x, int y, int bw, int bh, std::string_view title) {
  if (bw < 3 || bh < 3) return;
  const glyphSet g = glyphs();
  const bool ascii = g.horizontal == "-";
  const std::string tl = ascii ? "+" : "\u256D", tr = ascii ? "+" : "\u256E";
  const std::string bl = ascii ? "+" : "\u2570", br = ascii ? "+" : "\u256F";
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
    }
  }
  if (colour) out += "\033[0m";
  return out;
}
