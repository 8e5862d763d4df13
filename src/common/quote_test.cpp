#include "common/quote.h"

#include <gtest/gtest.h>

namespace brindle::fileserver {

TEST(Quote, EscapesWhatCannotBePrinted) {
  const struct {
    std::string in, want;
  } cases[] = {
      {"", R"("")"},
      {"plain", R"("plain")"},
      {"a\"b\\c", R"("a\"b\\c")"},
      {"\a\b\f\n\r\t\v", R"("\a\b\f\n\r\t\v")"},
      {std::string("nul\0x", 5), R"("nul\x00x")"},
      {"\x1b[0m\x7f", R"("\x1b[0m\x7f")"},
      {"caf\xc3\xa9 \xe2\x96\xb8", "\"caf\xc3\xa9 \xe2\x96\xb8\""},  // printable Unicode kept
      {"bad\xff\xc3", R"("bad\xff\xc3")"},                          // invalid UTF-8 bytes
      {"\xc2\x85", R"("\u0085")"},                                   // C1 control
      {"\xe2\x80\x8b", R"("\u200b")"},                               // zero-width space
      {"\xef\xbb\xbf", R"("\ufeff")"},
      {"\xf3\xa0\x80\x81", R"("\U000e0001")"},
  };
  // The expected text goes into the failure message, so a mismatch shows which case failed.
  for (const auto& c : cases) EXPECT_EQ(quote(c.in), c.want) << c.want;
}

}  // namespace brindle::fileserver
