#include "terminal/view_frame.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <exception>

#include "common/scope_exit.h"
#include "host/version.h"
#include "terminal/term.h"
#include "terminal/text_fit.h"

namespace brindle::fileserver {

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::string_view kPasteStart = "\033[200~";
constexpr std::string_view kPasteEnd = "\033[201~";
// A paste whose end marker never comes (a terminal that lost it) ends after
// this long without input, so that the view cannot stay deaf to its keys.
constexpr auto kPasteSilence = std::chrono::seconds(1);
// Frames beyond this many cells are refused rather than allocated: no real
// terminal is that large, and a reported size of 65535 by 65535 would need
// gigabytes for one frame.
constexpr long long kMaxFrameCells = 1LL << 22;

// The product and its version, as the frame's rail shows them.
std::string productName() { return "File server " + std::string(packageVersion()); }

std::string hintFor(std::string_view hint) {
  std::string out(hint);
  if (glyphs().marker != ">") return out;
  const std::string_view dot = "\u00B7";
  for (size_t at = out.find(dot); at != std::string::npos; at = out.find(dot, at + 1)) out.replace(at, dot.size(), "|");
  return out;
}

}  // namespace

int drawMessage(deskCanvas& c, std::string_view message, int endRow) {
  int row = 4;
  for (const std::string& line : wrap(message, std::max(c.w - 12, 1))) {
    if (row >= endRow) break;
    c.put(4, row++, fit(line, c.w - 9), c.panel);
  }
  return row;
}

deskCanvas composeFrame(View& v, int W, int H, bool colour) {
  const int cw = std::max(W - 1, 1);
  deskCanvas c = newCanvas(cw, std::max(H - 1, 1), colour);
  c.fill(0, 0, cw, 2, c.rail);
  c.put(2, 0, "///  BRINDLE PROJECT " + env("BRINDLE_VERSION", "/ " + productName()), c.rail);
  if (colour) {
    c.put(2, 0, "/", "1;94;40");
    c.put(3, 0, "/", "1;96;40");
    c.put(4, 0, "/", "1;97;40");
  }
  c.put(2, 1, productName() + " / " + std::string(v.title()), c.rail);
  if (W < kMinViewWidth || H < kMinViewHeight) {
    c.put(1, 3, v.tooSmallMessage(), c.muted);
    return c;
  }
  c.box(2, 3, cw - 5, H - 7, v.title());
  v.draw(c, W, H);
  c.put(2, H - 3, fit(hintFor(v.hint()), cw - 4), c.muted);
  return c;
}

Error cancelledError() { return Error("cancelled", ECANCELED); }

namespace {

Status viewLoop(std::stop_token ctx, View& v) {
  nativeTerm term;
  term.colour = colourEnabled();
  if (auto s = term.enter(); !s) return s;
  const ScopeExit restore([&] { term.leave(); });
  // Bracketed paste in every view: a paste is marked, so that its line
  // breaks never act as Enter, in a menu or a confirmation as in a field.
  writeTerminal("\033[?2004h");
  const ScopeExit pasteOff([] { writeTerminal("\033[?2004l"); });

  bool dirty = true;
  int lastW = 0, lastH = 0;
  // Inside a bracketed paste keys are text for pasteKey, never commands.
  bool pasting = false;
  Clock::time_point lastPasted;
  for (;;) {
    const auto [W, H] = size();
    if (static_cast<long long>(W) * H > kMaxFrameCells) {
      return fail("terminal of " + std::to_string(W) + "x" + std::to_string(H) + " cells is too large");
    }
    if (dirty || W != lastW || H != lastH) {
      writeTerminal(composeFrame(v, W, H, term.colour).output());
      dirty = false;
      lastW = W;
    }
    KeyRead k;
    if (v.isKeyReadFirst()) {
      k = readKey();
      if (ctx.stop_requested()) return fail(cancelledError());
    } else {
      if (ctx.stop_requested()) return fail(cancelledError());
      k = readKey();
    }
    const bool tooSmall = W < kMinViewWidth || H < kMinViewHeight;
    if (k.key == kPasteStart || k.key == kPasteEnd) {
      pasting = k.key == kPasteStart;
      lastPasted = Clock::now();
    } else if (pasting && !k.ended) {
      if (!k.key.empty()) {
        lastPasted = Clock::now();
        if (!tooSmall) v.pasteKey(k);
      } else if (Clock::now() - lastPasted >= kPasteSilence) {
        pasting = false;
      }
    } else if (!k.key.empty() && (!tooSmall || v.isClosingKey(k)) && v.handleKey(k)) {
      return ok();
    }
    if (!k.key.empty()) dirty = true;
    lastH = H;
  }
}

}  // namespace

Status runView(std::stop_token ctx, View& v) {
  // The scope guards of the loop have restored the terminal by the time an
  // exception arrives here.
  try {
    return viewLoop(std::move(ctx), v);
  } catch (const std::exception& e) {
    return fail("terminal view failed: " + std::string(e.what()));
  } catch (...) {
    return fail("terminal view failed");
  }
}

}  // namespace brindle::fileserver
