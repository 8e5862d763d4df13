/*
 * Checks the UTF-8 helpers on white space beyond ASCII, comma lists, and counts that include bad
 * bytes. It also checks decoding round trips, including rejected surrogate and overlong forms.
 */
#include "common/utf8.h"

#include <gtest/gtest.h>

namespace brindle::fileserver {

TEST(Utf8, TrimAndSplitUseUnicodeWhiteSpace) {
  // Space inside the text is kept; only the ends are trimmed, including multibyte white space at
  // the tail.
  EXPECT_EQ(trimSpace(" \t\r\n\v\f a b \xc2\xa0\xe2\x80\x83\xe3\x80\x80"), "a b");
  EXPECT_EQ(trimSpace("\xc2\xa0"), "");
  EXPECT_EQ(trimSpace("x\xff "), "x\xff");  // invalid bytes are not space
  EXPECT_EQ(splitFields("  alice\t@staff\xe2\x80\xa8x  "), (std::vector<std::string>{"alice", "@staff", "x"}));
  EXPECT_TRUE(splitFields(" \n ").empty());
}

TEST(Utf8, SplitListAtCommasAndWhiteSpace) {
  // Empty items between commas and spaces next to commas yield no words.
  EXPECT_EQ(splitList("ann,bob, carl\t,,dora "), (std::vector<std::string>{"ann", "bob", "carl", "dora"}));
  EXPECT_EQ(splitList(",, "), std::vector<std::string>{});
  EXPECT_EQ(splitList("rw,sync"), (std::vector<std::string>{"rw", "sync"}));
}

TEST(Utf8, CountsCodePointsAndInvalidBytes) {
  EXPECT_EQ(codePointCount("abcdefgh"), 8u);
  EXPECT_EQ(codePointCount("\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9"), 4u);  // 8 bytes
  // The literal is split in two so that the hex escape does not swallow the letters after it.
  EXPECT_EQ(codePointCount("\xff\xfe" "ab"), 4u);
  EXPECT_EQ(codePointCount("\xe2\x82"), 2u);  // truncated sequence: two bytes
  EXPECT_EQ(padRight("\xc3\xa9", 3), "\xc3\xa9  ");
  EXPECT_EQ(padRight("longer", 3), "longer");
}

TEST(Utf8, RoundTrips) {
  const std::string s = "a\xc3\xa9\xe2\x94\x80\xf0\x9f\x98\x80";
  EXPECT_EQ(decodeUtf8(s), (std::u32string{U'a', 0xE9, 0x2500, 0x1F600}));
  EXPECT_EQ(encodeUtf8(decodeUtf8(s)), s);
  EXPECT_EQ(decodeUtf8("\xed\xa0\x80"), (std::u32string(3, kReplacementChar)));  // surrogate
  EXPECT_EQ(decodeUtf8("\xc0\xaf"), (std::u32string(2, kReplacementChar)));      // overlong
}

}  // namespace brindle::fileserver
