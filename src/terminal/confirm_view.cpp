/*
 * Draws a wrapped question with "No" and "Yes" buttons and tracks which one is selected.
 * Navigation keys toggle the selection, Enter records the selected answer and a closing key
 * records no. nativeConfirm runs the view and reads the answer once it ends.
 */
#include "terminal/confirm_view.h"

#include <algorithm>
#include <array>

namespace brindle::fileserver {

namespace {

constexpr std::array<std::string_view, 2> kButtons = {"No", "Yes"};

}  // namespace

void ConfirmView::draw(deskCanvas& c, int, int H) {
  const int cw = c.w;
  drawMessage(c, message_, H - 7);
  // Centred on the two labels joined by three spaces.
  int x = std::max((cw - 8) / 2, 4);
  for (int i = 0; i < static_cast<int>(kButtons.size()); ++i) {
    const std::string_view label = kButtons[static_cast<size_t>(i)];
    c.put(x, H - 6, "  " + std::string(label) + "  ", i == selected_ ? c.selected : c.panel);
    // Adding label size plus 5 leaves one blank cell between the buttons.
    x += static_cast<int>(label.size()) + 5;
  }
}

bool ConfirmView::handleKey(const KeyRead& k) {
  const std::string& key = k.key;
  static constexpr std::string_view kSwitch[] = {"left", "right", "up", "down", "h", "j", "k", "l", "\t", "\033[Z"};
  if (std::find(std::begin(kSwitch), std::end(kSwitch), key) != std::end(kSwitch)) {
    // Toggles between 0 and 1.
    selected_ = 1 - selected_;
  } else if (key == "\r" || key == "\n") {
    yes_ = selected_ == 1;
    return true;
  } else if (isClosingKey(k)) {
    yes_ = false;
    return true;
  }
  return false;
}

Result<bool> nativeConfirm(std::stop_token ctx, std::string_view title, std::string_view message) {
  ConfirmView view(title, message);
  if (auto s = runView(std::move(ctx), view); !s) return std::unexpected(s.error());
  return view.isConfirmed();
}

}  // namespace brindle::fileserver
