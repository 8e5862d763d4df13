#include "terminal/keys.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "terminal/test_support.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

TEST(DecodeKey, NamesAndPassThrough) {
  const struct {
    std::string seq, want;
  } cases[] = {
      {"\033[A", "up"},        {"\033OA", "up"},          {"\033[B", "down"},       {"\033OB", "down"},
      {"\033[C", "right"},     {"\033OC", "right"},       {"\033[D", "left"},       {"\033OD", "left"},
      {"\033[H", "home"},      {"\033OH", "home"},        {"\033[1~", "home"},      {"\033[7~", "home"},
      {"\033[F", "end"},       {"\033OF", "end"},         {"\033[4~", "end"},       {"\033[8~", "end"},
      {"\033OP", "f1"},        {"\033[11~", "f1"},        {"\033[[A", "f1"},        {"\033[20~", "f9"},
      {"\033[21~", "f10"},
      // Everything else comes back as received.
      {"\033", "\033"},        {"\033[[B", "\033[[B"},    {"\033[Z", "\033[Z"},     {"\033[3~", "\033[3~"},
      {"\033[5~", "\033[5~"},  {"\033[200~", "\033[200~"}, {"\033[201~", "\033[201~"}, {"\033[1;5A", "\033[1;5A"},
      {"\033x", "\033x"},      {"\033[2~", "\033[2~"},    {"\033[A ", "\033[A "},
  };
  for (const auto& c : cases) EXPECT_EQ(decodeKey(c.seq), c.want) << testing::PrintToString(c.seq);
}

// Feeds timed chunks into a pipe on standard input and collects the keys.
struct Chunk {
  std::chrono::milliseconds delay;
  std::string bytes;
};

std::vector<KeyRead> readKeys(const std::vector<Chunk>& feed, bool closeAfter, size_t want) {
  Pipe p;
  FdSwap in(STDIN_FILENO, p.r);
  std::jthread writer([&] {
    for (const Chunk& c : feed) {
      std::this_thread::sleep_for(c.delay);
      p.write(c.bytes);
    }
    if (closeAfter) p.closeWrite();
  });
  std::vector<KeyRead> keys;
  const auto deadline = Clock::now() + 3s;
  while (keys.size() < want && Clock::now() < deadline) {
    KeyRead k = readKey();
    if (!k.key.empty()) keys.push_back(std::move(k));
  }
  return keys;
}

std::vector<std::string> names(const std::vector<KeyRead>& keys) {
  std::vector<std::string> out;
  for (const KeyRead& k : keys) out.push_back(k.key);
  return out;
}

TEST(Key, SequencesFromAPipe) {
  const struct {
    const char* name;
    std::vector<Chunk> feed;
    std::vector<std::string> want;
  } cases[] = {
      {"lone escape then a letter", {{0ms, "\033"}, {80ms, "x"}}, {"\033", "x"}},
      {"alt x", {{0ms, "\033x"}}, {"\033x"}},
      {"arrow", {{0ms, "\033[A"}}, {"up"}},
      {"bytes of one key arriving apart", {{0ms, "\033["}, {10ms, "B"}}, {"down"}},
      {"ss3 f1", {{0ms, "\033OP"}}, {"f1"}},
      {"console f1", {{0ms, "\033[[A"}}, {"f1"}},
      {"console prefix unknown", {{0ms, "\033[[B"}}, {"\033[[B"}},
      {"paste marker is one key", {{0ms, "\033[200~ab"}}, {"\033[200~", "a", "b"}},
      {"modifier parameters", {{0ms, "\033[1;5A"}}, {"\033[1;5A"}},
      {"cut after sixteen bytes",
       {{0ms, "\033[012345678901234" "56A"}},
       {"\033[012345678901234", "5", "6", "A"}},
      {"utf-8", {{0ms, "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"}}, {"\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80"}},
      {"utf-8 bytes arriving apart", {{0ms, "\xC3"}, {10ms, "\xA9"}}, {"\xC3\xA9"}},
      {"stray continuation byte", {{0ms, "\xA9z"}}, {"\xA9", "z"}},
      // A lead byte without its continuation bytes ends at the next byte that
      // cannot continue it, which is kept for the next key.
      {"latin-1 letter then enter", {{0ms, "\xE9\r"}}, {"\xE9", "\r"}},
      {"four-byte lead then escape", {{0ms, "\xF0\033"}, {80ms, "x"}}, {"\xF0", "\033", "x"}},
      {"cut character then an arrow", {{0ms, "\xE2\x82\033[A"}}, {"\xE2\x82", "up"}},
      {"8-bit meta byte", {{0ms, "\xE1" "a\xFF" "b"}}, {"\xE1", "a", "\xFF", "b"}},
      {"lead byte and nothing after it", {{0ms, "\xC3"}, {80ms, "\x03"}}, {"\xC3", "\x03"}},
      {"control bytes", {{0ms, "\r\x03\x7f\t"}}, {"\r", "\x03", "\x7f", "\t"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(names(readKeys(c.feed, false, c.want.size())), c.want) << c.name;
  }
}

TEST(Key, EndOfInputIsQEveryTime) {
  const auto keys = readKeys({{0ms, "q"}}, true, 3);
  ASSERT_EQ(keys.size(), 3u);
  EXPECT_EQ(keys[0].key, "q");
  EXPECT_FALSE(keys[0].ended) << "a typed q is a letter";
  for (size_t i = 1; i < 3; ++i) {
    EXPECT_EQ(keys[i].key, "q");
    EXPECT_TRUE(keys[i].ended);
  }
}

TEST(Key, EscapeIsReportedAfterTheSequenceWait) {
  Pipe p;
  FdSwap in(STDIN_FILENO, p.r);
  p.write("\033");
  const auto start = Clock::now();
  EXPECT_EQ(key(), "\033");
  const auto took = Clock::now() - start;
  EXPECT_GE(took, 24ms);
  EXPECT_LT(took, 110ms);
}

TEST(Key, StrayByteIsReportedAfterTheSequenceWait) {
  Pipe p;
  FdSwap in(STDIN_FILENO, p.r);
  p.write("\xF0");
  const auto start = Clock::now();
  EXPECT_EQ(key(), "\xF0");
  EXPECT_LT(Clock::now() - start, 110ms) << "not waiting for bytes that never come";
}

TEST(Key, NothingWithinTheWaitIsEmpty) {
  Pipe p;
  FdSwap in(STDIN_FILENO, p.r);
  const auto start = Clock::now();
  const KeyRead k = readKey();
  const auto took = Clock::now() - start;
  EXPECT_EQ(k.key, "");
  EXPECT_FALSE(k.ended);
  EXPECT_GE(took, 119ms);
  EXPECT_LT(took, 300ms);
}

}  // namespace
