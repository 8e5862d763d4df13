// The terminal itself: raw input mode with the alternate screen, the window
// size, a bounded wait for input, and the two decisions taken from the
// environment (colours and the glyph set). Attribute changes, size queries and
// key reads use standard input; escape sequences go to standard output.
#pragma once

#include <termios.h>

#include <string>
#include <string_view>
#include <utility>

#include "common/error.h"

namespace brindle::fileserver {

// Issues the ioctl system call on standard input. Returns the system error
// (with its errno as code) when the call fails.
Status ioctl(unsigned long request, void* ptr);

// The terminal state one view owns for the duration of its call. A
// zero-initialised record is not entered.
struct nativeTerm {
  termios old{};        // attributes of standard input read by enter()
  bool raw = false;     // raw mode is in force and must be undone
  bool colour = false;  // the view's colour decision, handed to the canvas

  // Raw input mode (no echo, no line editing, no signals from keys, CR kept),
  // alternate screen, hidden cursor. Until leave(), a SIGTERM, SIGINT, SIGHUP
  // or SIGQUIT from outside, or std::terminate, first puts the terminal back
  // (attributes, bracketed paste off, cursor, main screen) and then ends the
  // process as the signal would have. On failure nothing has changed. Errors:
  // "standard output must be a terminal", "a terminal is required: <cause>",
  // or the system error of setting the attributes.
  Status enter();
  // Undoes enter(): attributes back, display attributes reset, cursor shown,
  // main screen back. Does nothing when not entered; safe to call repeatedly.
  void leave();
};

// (width, height) in character cells; (80, 24) when the query fails or reports
// no columns.
std::pair<int, int> size();

// Waits at most `ms` milliseconds for standard input to have data (or to have
// ended). False on a timeout or any error of the wait.
bool readable(int ms);

// The environment variable, or `fallback` when it is unset or empty.
std::string env(std::string_view name, std::string_view fallback = {});

// Whether the views use colours: off for a non-empty NO_COLOR, for TERM
// "dumb", and when the banner settings file mentions "COLOURS=monochrome".
bool colourEnabled();

// The glyphs that draw lines and markers. The ASCII set has horizontal "-"
// and marker ">", which is how consumers tell the sets apart.
struct GlyphSet {
  std::string horizontal;
  std::string vertical;
  std::string marker;
};
GlyphSet lineGlyphs();
GlyphSet asciiGlyphs();
// The line set for a UTF-8 locale, unless BRINDLE_ASCII is "1".
GlyphSet glyphs();

// Writes all of `data` to standard output with as few write calls as the
// descriptor allows (one, normally); a non-blocking terminal is waited for
// until it takes the rest. Errors are ignored.
void writeTerminal(std::string_view data);

}  // namespace brindle::fileserver
