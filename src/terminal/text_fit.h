// The text functions every drawn text passes through. Lengths are counted in
// terminal cells: a wide character (CJK, most emoji) takes two, a combining
// mark or zero-width character none and rides on the character before it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace brindle::fileserver {

// The cells `c` takes on a terminal: 2, 1 or 0 (also 0 for controls).
int cellWidth(char32_t c);
// The cells of `s` after cleaning.
int textWidth(std::string_view s);

// The code points of `s` without control characters (U+0000 to U+001F and
// U+007F to U+009F, tabs and line breaks included); bytes that are not valid
// UTF-8 become U+FFFD.
std::u32string cleanPoints(std::string_view s);
// cleanPoints() as UTF-8 text.
std::string clean(std::string_view s);

// `s` split into lines at LF, with CR LF taken as LF; an empty text gives one
// empty line and a final LF a final empty line.
std::vector<std::string> displayLines(std::string_view s);

// `s` cleaned and made exactly `n` cells wide: padded with spaces, or cut with
// ".." at the end (just cut when `n` is 1 or 2; a wide character that would
// straddle the cut gives way to a space). "" when `n` <= 0.
std::string fit(std::string_view s, int n);

// Breaks `s` into lines of at most `width` cells at white space; line
// breaks in `s` start new paragraphs, an empty paragraph gives an empty line,
// and words longer than `width` are split. No lines when `width` <= 0.
std::vector<std::string> wrap(std::string_view s, int width);

}  // namespace brindle::fileserver
