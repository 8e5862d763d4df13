// Text fitting and wrapping: clean text holds no control character, a fitted
// text has exactly the asked width, wrapped lines never exceed the width.
#include <fuzzer/FuzzedDataProvider.h>

#include <string>

#include "fuzz_check.h"
#include "terminal/text_fit.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  const int width = in.ConsumeIntegralInRange<int>(-2, 120);
  const std::string text = in.ConsumeRemainingBytesAsString();

  for (char32_t c : cleanPoints(text)) check(c >= 0x20 && (c < 0x7F || c > 0x9F), "clean text has no controls");
  const std::string fitted = fit(text, width);
  check(codePoints(fitted) == static_cast<size_t>(width < 0 ? 0 : width), "fit gives exactly the width");
  const auto lines = wrap(text, width);
  check(width > 0 || lines.empty(), "no lines without a width");
  for (const std::string& line : lines) check(codePoints(line) <= static_cast<size_t>(width), "wrapped line fits");
  return 0;
}
