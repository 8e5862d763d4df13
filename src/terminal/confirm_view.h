// The confirmation view: a yes/no question with the buttons "No" and "Yes",
// "No" selected at the start.
#pragma once

#include <stop_token>
#include <string>
#include <string_view>

#include "common/error.h"
#include "terminal/view_frame.h"

namespace brindle::fileserver {

// Asks `message` (wrapped; lines that do not fit are not shown) under `title`.
//   Enter:                             true when "Yes" is selected
//   Esc, q, Ctrl-C, F10, end of input: false
//   cancellation of ctx:               cancelledError()
//   no terminal:                       the terminal's error, nothing drawn
Result<bool> nativeConfirm(std::stop_token ctx, std::string_view title, std::string_view message);

class ConfirmView : public View {
 public:
  ConfirmView(std::string_view title, std::string_view message) : title_(title), message_(message) {}

  std::string_view title() const override { return title_; }
  std::string_view hint() const override { return "Left / Right select \u00B7 Enter Apply \u00B7 Esc Cancel"; }
  std::string_view tooSmallMessage() const override { return "Resize terminal; Esc answers no."; }
  void draw(deskCanvas& c, int W, int H) override;
  bool handleKey(const KeyRead& k) override;

  bool isConfirmed() const { return yes_; }

 private:
  std::string title_;
  std::string message_;
  int selected_ = 0;  // 0 "No", 1 "Yes"
  bool yes_ = false;
};

}  // namespace brindle::fileserver
