/*
 * Implements the list view and the two dialogs built on it. In viewer mode draw() rebuilds lines_
 * from items_ on every call, one entry per wrapped line carrying its item's value, and entries()
 * then serves those lines; otherwise it serves items_ directly. handleKey() moves selected_ within
 * entries() and on Enter stores result_, which nativeDialog returns once runView ends. Until the
 * first draw() a viewer has no entries, so keys before it see an empty list.
 */
#include "terminal/list_view.h"

#include <algorithm>

#include "terminal/term.h"
#include "terminal/text_fit.h"

namespace brindle::fileserver {

ListView::ListView(std::string_view title, std::string_view message, const std::vector<choice>& items, bool viewer)
    : title_(title), message_(message), items_(items), viewer_(viewer) {}

std::string_view ListView::hint() const {
  return viewer_ ? "Arrows scroll \u00B7 Enter / Esc Back" : "Arrows select \u00B7 Enter Apply \u00B7 Esc Cancel";
}

void ListView::draw(deskCanvas& c, int W, int H) {
  const int cw = c.w;
  if (viewer_) {
    lines_.clear();
    for (const choice& item : items_) {
      // The width is at least 1, so a very narrow terminal still gets wrapped lines.
      for (std::string& line : wrap(item.label, std::max(W - 12, 1))) lines_.push_back({item.value, std::move(line)});
    }
    // A wider terminal can wrap into fewer lines, so selected_ is pulled back; with no lines it
    // becomes 0.
    selected_ = std::min(selected_, std::max(static_cast<int>(lines_.size()) - 1, 0));
  }
  const std::vector<choice>& list = entries();
  const int count = static_cast<int>(list.size());
  const bool tall = H >= 16;
  if (!message_.empty() && tall) c.put(4, 4, fit(message_, cw - 9), c.muted);
  const int top = tall ? 5 : 4;
  // On a 24-row terminal 14 rows are shown (from row 5); on a 12-row one 3 (from row 4).
  const int rows = std::max(tall ? H - 10 : H - 9, 1);
  // Scrolls just enough to keep the selection on the last visible row: selected_ 20 with 14 rows
  // gives offset 7, showing entries 7 to 20.
  const int offset = std::max(selected_ - rows + 1, 0);
  const std::string marker = viewer_ ? "" : glyphs().marker;
  for (int i = 0; i < rows && offset + i < count; ++i) {
    const choice& entry = list[static_cast<size_t>(offset + i)];
    const bool current = !viewer_ && offset + i == selected_;
    const std::string prefix = current ? marker + " " : "  ";
    c.put(4, top + i, fit(prefix + entry.label, cw - 9), current ? c.selected : c.panel);
  }
  if (count > rows) c.put(2, H - 2, std::to_string(selected_ + 1) + " / " + std::to_string(count), c.muted);
}

bool ListView::handleKey(const KeyRead& k) {
  const std::string& key = k.key;
  // An empty list gives 0, so every movement keeps selected_ at 0.
  const int last = std::max(static_cast<int>(entries().size()) - 1, 0);
  if (key == "up" || key == "k") {
    selected_ = std::max(selected_ - 1, 0);
  } else if (key == "down" || key == "j") {
    selected_ = std::min(selected_ + 1, last);
  } else if (key == "home") {
    selected_ = 0;
  } else if (key == "end") {
    selected_ = last;
  } else if (key == "\r" || key == "\n") {
    // On an empty list result_ stays {"", false}, yet the view still closes.
    if (!entries().empty()) result_ = {entries()[static_cast<size_t>(selected_)].value, true};
    return true;
  } else if (isClosingKey(k)) {
    return true;
  }
  return false;
}

Result<DialogResult> nativeDialog(std::stop_token ctx, std::string_view title, std::string_view message,
                                  const std::vector<choice>& items, bool viewer) {
  ListView view(title, message, items, viewer);
  if (auto s = runView(std::move(ctx), view); !s) return std::unexpected(s.error());
  return view.result();
}

Status textDialog(std::stop_token ctx, std::string_view title, std::string_view text) {
  std::vector<choice> items;
  // The value is counted before the push, so the first line is "0".
  for (std::string& line : displayLines(text)) items.push_back({std::to_string(items.size()), std::move(line)});
  auto r = nativeDialog(std::move(ctx), title, "", items, true);
  if (!r) return std::unexpected(r.error());
  return ok();
}

}  // namespace brindle::fileserver
