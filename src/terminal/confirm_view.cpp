#include "terminal/confirm_view.h"

#include <algorithm>
#include <array>

#include "terminal/text_fit.h"

namespace {

constexpr std::array<std::string_view, 2> kButtons = {"No", "Yes"};

}  // namespace

void ConfirmView::draw(deskCanvas& c, int, int H) {
  const int cw = c.w;
  int row = 4;
  for (const std::string& line : wrap(message_, std::max(cw - 12, 1))) {
    if (row >= H - 7) break;
    c.put(4, row++, fit(line, cw - 9), c.panel);
  }
  // Centred on the two labels joined by three spaces.
  int x = std::max((cw - 8) / 2, 4);
  for (int i = 0; i < static_cast<int>(kButtons.size()); ++i) {
    const std::string_view label = kButtons[static_cast<size_t>(i)];
    c.put(x, H - 6, "  " + std::string(label) + "  ", i == selected_ ? c.selected : c.panel);
    x += static_cast<int>(label.size()) + 5;
  }
}

bool ConfirmView::handleKey(const KeyRead& k) {
  const std::string& key = k.key;
  static constexpr std::string_view kSwitch[] = {"left", "right", "up", "down", "h", "j", "k", "l", "\t", "\033[Z"};
  if (std::find(std::begin(kSwitch), std::end(kSwitch), key) != std::end(kSwitch)) {
    selected_ = 1 - selected_;
  } else if (key == "\r" || key == "\n") {
    yes_ = selected_ == 1;
    return true;
  } else if (key == "\033" || key == "q" || key == "\x03" || key == "f10") {
    yes_ = false;
    return true;
  }
  return false;
}

Result<bool> nativeConfirm(std::stop_token ctx, std::string_view title, std::string_view message) {
  ConfirmView view(title, message);
  if (auto s = runView(std::move(ctx), view); !s) return std::unexpected(s.error());
  return view.yes();
}
