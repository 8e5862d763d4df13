// The list view: a full-screen list to choose from, or a read-only scroll view
// of wrapped text lines; and textDialog, which shows a text through it.
#pragma once

#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "common/error.h"
#include "terminal/view_frame.h"

namespace brindle::fileserver {

// One list item: `value` is returned when the item is chosen (need not be
// unique), `label` is shown (may be empty).
struct choice {
  std::string value;
  std::string label;
};

// What a view returned: the chosen or typed value and whether it was accepted.
// For the input view, `unchanged` tells that the accepted text is exactly the
// initial text as shown, so a caller can leave a stored value alone.
struct DialogResult {
  std::string value;
  bool accepted = false;
  bool unchanged = false;
};

// Shows `items` under `title` (with `message` above them on terminals of 16
// rows or more) and lets the user pick one. With `viewer` the labels are
// wrapped to the width and scrolled line by line, nothing is highlighted, and
// Enter returns the value of the item the current line came from.
//   Enter:                      {value of the current entry, true}
//   Enter on an empty list:     {"", false}
//   Esc, q, Ctrl-C, F10, end of input: {"", false}
//   cancellation of ctx:        cancelledError()
//   no terminal:                the terminal's error, nothing drawn
Result<DialogResult> nativeDialog(std::stop_token ctx, std::string_view title, std::string_view message,
                                  const std::vector<choice>& items, bool viewer);

// Shows `text` line by line in a scroll view (values are the line numbers from
// 0). Returns only the view's error; Enter and Esc both just close it.
Status textDialog(std::stop_token ctx, std::string_view title, std::string_view text);

// The list view itself, for nativeDialog and for drawing frames in tests.
class ListView : public View {
 public:
  ListView(std::string_view title, std::string_view message, const std::vector<choice>& items, bool viewer);

  std::string_view title() const override { return title_; }
  std::string_view hint() const override;
  std::string_view tooSmallMessage() const override { return "Resize terminal; Esc closes this view."; }
  void draw(deskCanvas& c, int W, int H) override;
  bool handleKey(const KeyRead& k) override;
  bool isKeyReadFirst() const override { return true; }

  int selected() const { return selected_; }
  const DialogResult& result() const { return result_; }

 private:
  const std::vector<choice>& entries() const { return viewer_ ? lines_ : items_; }

  std::string title_;
  std::string message_;
  const std::vector<choice>& items_;
  bool viewer_;
  std::vector<choice> lines_;  // viewer mode: one entry per wrapped line
  int selected_ = 0;
  DialogResult result_;
};

}  // namespace brindle::fileserver
