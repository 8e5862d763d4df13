// Text fitting and wrapping: clean text holds no control character, a fitted
// text has exactly the asked width in terminal cells, wrapped lines never
// exceed the width.
#include <fuzzer/FuzzedDataProvider.h>

#include <string>

#include "fuzz_check.h"
#include "terminal/text_fit.h"

using namespace brindle::fileserver;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  const int width = in.ConsumeIntegralInRange<int>(-2, 120);
  const std::string text = in.ConsumeRemainingBytesAsString();

  for (char32_t c : cleanPoints(text)) check(c >= 0x20 && (c < 0x7F || c > 0x9F), "clean text has no controls");
  const std::string fitted = fit(text, width);
  check(textWidth(fitted) == (width < 0 ? 0 : width), "fit gives exactly the width in cells");
  const auto lines = wrap(text, width);
  check(width > 0 || lines.empty(), "no lines without a width");
  // A wide character cannot be split: at width 1 it stands alone on its line
  // (the canvas cuts it when drawing).
  for (const std::string& line : lines) {
    const bool loneWide = width == 1 && cleanPoints(line).size() == 1 && textWidth(line) == 2;
    check(textWidth(line) <= width || loneWide, "wrapped line fits in cells");
  }
  return 0;
}
