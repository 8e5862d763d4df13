// What the full-screen views share: the view loop (terminal entry and
// restoration, redraw on key or resize, key reading, cancellation) and the
// view frame (header rows, box, footer hint, too-small state) around each
// view's own content.
#pragma once

#include <stop_token>
#include <string>
#include <string_view>

#include "common/error.h"
#include "terminal/canvas.h"
#include "terminal/closing_keys.h"
#include "terminal/keys.h"

namespace brindle::fileserver {

// The smallest terminal that shows a full frame.
inline constexpr int kMinViewWidth = 40;
inline constexpr int kMinViewHeight = 12;

// One view: its texts, its content inside the box and its key handling.
class View {
 public:
  virtual ~View() = default;

  virtual std::string_view title() const = 0;
  // The footer hint, with "·" separators.
  virtual std::string_view hint() const = 0;
  // Shown instead of the frame when the terminal is too small.
  virtual std::string_view tooSmallMessage() const = 0;
  // Draws the content inside the box for a W by H terminal (canvas width
  // W - 1). Called only when the terminal is large enough.
  virtual void draw(deskCanvas& c, int W, int H) = 0;
  // Handles one key (never the empty string); true ends the view.
  virtual bool handleKey(const KeyRead& k) = 0;
  // Handles one key string that arrived inside a bracketed paste, which is on
  // in every view: text, never a command, so a pasted line break can neither
  // accept nor cancel, nor a paste pick an entry. Views without text drop it,
  // the default.
  virtual void pasteKey(const KeyRead&) {}
  // The keys that close the view, the only ones that reach handleKey while
  // the terminal is too small: Esc, Ctrl-C, "q", F10 and the end of input.
  virtual bool isClosingKey(const KeyRead& k) const { return fileserver::isClosingKey(k, LetterQ::closes); }
  // Whether a pass reads the key before looking for cancellation.
  virtual bool isKeyReadFirst() const { return false; }
};

// Draws `message` wrapped to the box, from the first row inside it down to
// the row before `endRow` (lines beyond are not shown); returns the row after
// the last line drawn.
int drawMessage(deskCanvas& c, std::string_view message, int endRow);

// The frame of `v` for a terminal of W columns and H rows.
deskCanvas composeFrame(View& v, int W, int H, bool colour);

// The error a view returns when its context is cancelled; its code() is
// ECANCELED.
Error cancelledError();

// Runs the view until handleKey ends it (ok), the context is cancelled
// (cancelledError()) or the terminal cannot be entered (that error, with
// nothing drawn). A terminal too large to draw and an exception end it with an
// error. The terminal is restored on every way out.
Status runView(std::stop_token ctx, View& v);

}  // namespace brindle::fileserver
