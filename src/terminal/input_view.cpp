#include "terminal/input_view.h"

#include <algorithm>

#include "common/utf8.h"
#include "terminal/term.h"
#include "terminal/text_fit.h"

namespace brindle::fileserver {

InputView::InputView(std::string_view title, std::string_view message, std::string_view initial)
    : title_(title),
      message_(message),
      initial_(cleanPoints(initial)),
      text_(initial_),
      cursor_(static_cast<int>(text_.size())) {}

void InputView::insert(char32_t ch) { text_.insert(static_cast<size_t>(cursor_++), 1, ch); }

void InputView::draw(deskCanvas& c, int, int H) {
  const int row = drawMessage(c, message_, H - 9);
  // One empty row between the message and the field.
  c.field(4, row + 1, std::max(c.w - 9, 1), text_, cursor_);
}

bool InputView::isClosingKey(const KeyRead& k) const { return fileserver::isClosingKey(k, LetterQ::typed); }

bool InputView::handleKey(const KeyRead& k) {
  const std::string& key = k.key;
  const int len = static_cast<int>(text_.size());
  if (isClosingKey(k)) {
    result_ = {"", false};
    return true;
  }
  if (key == "\r" || key == "\n") {
    result_ = {trimSpace(encodeUtf8(text_)), true, text_ == initial_};
    return true;
  }
  if (key == "\x7f" || key == "\b") {
    if (cursor_ > 0) text_.erase(static_cast<size_t>(--cursor_), 1);
  } else if (key == "\x15") {
    text_.clear();
    cursor_ = 0;
  } else if (key == "left") {
    // Over a character and its combining marks at once.
    cursor_ = std::max(cursor_ - 1, 0);
    while (cursor_ > 0 && cellWidth(text_[static_cast<size_t>(cursor_)]) == 0) --cursor_;
  } else if (key == "right") {
    cursor_ = std::min(cursor_ + 1, len);
    while (cursor_ < len && cellWidth(text_[static_cast<size_t>(cursor_)]) == 0) ++cursor_;
  } else if (key == "home") {
    cursor_ = 0;
  } else if (key == "end") {
    cursor_ = len;
  } else if (key == "up" || key == "down" || key == "f1" || key == "f9" || key.starts_with('\033')) {
    // Delete, Shift-Tab, page keys, Alt combinations and the paste markers.
  } else {
    for (char32_t ch : decodeUtf8(key)) {
      if (ch >= 32) insert(ch);
    }
  }
  return false;
}

void InputView::pasteKey(const KeyRead& k) {
  // Escape sequences and the key names made of them are not text; text of
  // more than one byte is always a UTF-8 character.
  if (k.key.size() > 1 && static_cast<unsigned char>(k.key[0]) < 0x80) return;
  for (char32_t ch : decodeUtf8(k.key)) {
    const bool lf = ch == U'\n';
    if (lf && afterPastedCR_) {
      afterPastedCR_ = false;
      continue;  // CR LF is one line break
    }
    afterPastedCR_ = ch == U'\r';
    if (lf || ch == U'\r' || ch == U'\t') {
      insert(U' ');
    } else if (ch >= 0x20 && (ch < 0x7F || ch > 0x9F)) {
      insert(ch);
    }
  }
}

Result<DialogResult> nativeInput(std::stop_token ctx, std::string_view title, std::string_view message,
                                 std::string_view initial) {
  InputView view(title, message, initial);
  if (auto s = runView(std::move(ctx), view); !s) return std::unexpected(s.error());
  return view.result();
}

}  // namespace brindle::fileserver
