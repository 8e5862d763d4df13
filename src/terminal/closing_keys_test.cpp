/*
 * Checks each closing key under both LetterQ modes: end of input closes even where "q" is typed,
 * while "Q", Enter, F1 and Esc followed by a letter never close.
 */
#include "terminal/closing_keys.h"

#include <gtest/gtest.h>

namespace brindle::fileserver {

namespace {

TEST(ClosingKeys, SameInEveryView) {
  const struct {
    KeyRead k;
    bool closes;  // with "q" closing the view
    bool typed;   // with "q" a letter
  } cases[] = {
      {{"\033", false}, true, true},       {{"\x03", false}, true, true},      {{"f10", false}, true, true},
      {{"q", true}, true, true},           {{"q", false}, true, false},        {{"Q", false}, false, false},
      {{"\r", false}, false, false},       {{"\033x", false}, false, false},   {{"f1", false}, false, false},
  };
  for (const auto& c : cases) {
    // The key is printed quoted so that control bytes show up readably in a failure.
    EXPECT_EQ(isClosingKey(c.k, LetterQ::closes), c.closes) << testing::PrintToString(c.k.key) << c.k.ended;
    EXPECT_EQ(isClosingKey(c.k, LetterQ::typed), c.typed) << testing::PrintToString(c.k.key) << c.k.ended;
  }
}

}  // namespace

}  // namespace brindle::fileserver
