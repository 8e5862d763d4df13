/*
 * Checks both line splitters against the same texts and confirms that the exact splitter's parts,
 * rejoined with line feeds, reproduce the input.
 */
#include "common/lines.h"

#include <gtest/gtest.h>

namespace brindle::fileserver {

namespace {

TEST(Lines, SplitAtLineFeeds) {
  using Lines = std::vector<std::string>;
  const struct {
    std::string_view text;
    Lines lines;    // splitLines
    Lines exactly;  // splitLinesExactly
  } cases[] = {
      {"", {}, {""}},
      {"\n", {""}, {"", ""}},
      {"a", {"a"}, {"a"}},
      {"a\n", {"a"}, {"a", ""}},
      {"a\n\nb", {"a", "", "b"}, {"a", "", "b"}},
      {"a\r\nb\n\n", {"a\r", "b", ""}, {"a\r", "b", "", ""}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(splitLines(c.text), c.lines) << testing::PrintToString(c.text);
    const std::vector<std::string_view> parts = splitLinesExactly(c.text);
    EXPECT_EQ(Lines(parts.begin(), parts.end()), c.exactly) << testing::PrintToString(c.text);
    std::string joined;
    // Joining with "\n" between parts must give back the original text for every case.
    for (size_t i = 0; i < parts.size(); ++i) joined.append(i ? "\n" : "").append(parts[i]);
    EXPECT_EQ(joined, c.text) << "joined again";
  }
}

}  // namespace

}  // namespace brindle::fileserver
