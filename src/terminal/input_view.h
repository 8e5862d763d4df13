// The input view: a one-line text field with a message above it.
#pragma once

#include <stop_token>
#include <string>
#include <string_view>

#include "common/error.h"
#include "terminal/list_view.h"
#include "terminal/view_frame.h"

namespace brindle::fileserver {

// Asks for one line of text under `title`, with `message` (may be empty)
// above the field and `initial` (cleaned of control characters) as the
// starting value, the cursor at its end. The value is not validated. Bracketed
// paste is on while the view runs; a paste is one edit: its text is inserted
// with line breaks and tabs as spaces and other control characters dropped,
// and nothing in it accepts, cancels or moves the cursor.
//   Enter:                        {value trimmed of white space, true,
//                                  whether the text is the initial one}
//   Esc, Ctrl-C, F10, end of input: {"", false}  ("q" is a letter here)
//   cancellation of ctx:          cancelledError()
//   no terminal:                  the terminal's error, nothing drawn
Result<DialogResult> nativeInput(std::stop_token ctx, std::string_view title, std::string_view message,
                                 std::string_view initial);

class InputView : public View {
 public:
  InputView(std::string_view title, std::string_view message, std::string_view initial);

  std::string_view title() const override { return title_; }
  std::string_view hint() const override { return "Enter Accept \u00B7 Esc Cancel"; }
  std::string_view tooSmallMessage() const override { return "Resize terminal; Esc cancels."; }
  void draw(deskCanvas& c, int W, int H) override;
  bool handleKey(const KeyRead& k) override;
  void pasteKey(const KeyRead& k) override;
  // "q" is a letter here and never closes the view; the end of input does.
  bool isClosingKey(const KeyRead& k) const override;

  const std::u32string& text() const { return text_; }
  int cursor() const { return cursor_; }
  const DialogResult& result() const { return result_; }

 private:
  void insert(char32_t ch);

  std::string title_;
  std::string message_;
  std::u32string initial_;
  std::u32string text_;
  int cursor_ = 0;
  bool afterPastedCR_ = false;
  DialogResult result_;
};

}  // namespace brindle::fileserver
