#include "terminal/keys.h"

#include <gtest/gtest.h>

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <iterator>
#include <thread>
#include <vector>

#include "unit/test_support.h"

namespace brindle::fileserver {

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

TEST(DecodeKey, NamesAndPassThrough) {
  const struct {
    std::string name;
    std::vector<std::string> seqs;
  } named[] = {
      {"up", {"\033[A", "\033OA"}},
      {"down", {"\033[B", "\033OB"}},
      {"right", {"\033[C", "\033OC"}},
      {"left", {"\033[D", "\033OD"}},
      {"home", {"\033[H", "\033OH", "\033[1~", "\033[7~"}},
      {"end", {"\033[F", "\033OF", "\033[4~", "\033[8~"}},
      {"f1", {"\033OP", "\033[11~", "\033[[A"}},
      {"f9", {"\033[20~"}},
      {"f10", {"\033[21~"}},
  };
  for (const auto& n : named) {
    for (const std::string& seq : n.seqs) EXPECT_EQ(decodeKey(seq), n.name) << testing::PrintToString(seq);
  }
  // Everything else comes back as received.
  for (const std::string seq : {"\033", "\033[[B", "\033[Z", "\033[3~", "\033[5~", "\033[200~", "\033[201~",
                                "\033[1;5A", "\033x", "\033[2~", "\033[A "}) {
    EXPECT_EQ(decodeKey(seq), seq) << testing::PrintToString(seq);
  }
}

// One write into a pipe on standard input: once the reader has returned
// `afterKeys` keys, and with `midKey` once it has also taken every byte
// written so far and sleeps waiting for the rest of a key. Conditions, not
// pauses, order the writes against the reads.
struct Chunk {
  std::string bytes;
  size_t afterKeys = 0;
  bool midKey = false;
};

// Whether thread `tid` of this process is asleep (in its wait for input).
bool isAsleep(pid_t tid) {
  std::ifstream stat("/proc/self/task/" + std::to_string(tid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  const size_t paren = text.rfind(") ");
  return paren != std::string::npos && paren + 2 < text.size() && text[paren + 2] == 'S';
}

size_t unread(int fd) {
  int n = 0;
  return ::ioctl(fd, FIONREAD, &n) == 0 ? static_cast<size_t>(n) : 0;
}

// Polls `ready` until it holds or the deadline passes.
void waitFor(const std::function<bool()>& ready, Clock::time_point deadline) {
  while (!ready() && Clock::now() < deadline) std::this_thread::sleep_for(1ms);
}

// Feeds the chunks and collects up to `want` keys. A feed with a key split
// across writes is read with a sequence wait long enough that no scheduling
// delay can split it; a feed that needs the wait to run out uses the real one.
std::vector<KeyRead> readKeys(const std::vector<Chunk>& feed, bool closeAfter, size_t want) {
  Pipe p;
  FdSwap in(STDIN_FILENO, p.r);
  const bool split = std::any_of(feed.begin(), feed.end(), [](const Chunk& c) { return c.midKey; });
  const KeyWaits waits = split ? KeyWaits{.sequenceMs = 10000} : KeyWaits{};
  const pid_t reader = ::gettid();
  const auto deadline = Clock::now() + 5s;
  std::atomic<size_t> returned = 0;
  std::jthread writer([&] {
    for (const Chunk& c : feed) {
      waitFor([&] { return returned >= c.afterKeys; }, deadline);
      if (c.midKey) waitFor([&] { return unread(p.r) == 0 && isAsleep(reader); }, deadline);
      p.write(c.bytes);
    }
    if (closeAfter) p.closeWrite();
  });
  std::vector<KeyRead> keys;
  while (keys.size() < want && Clock::now() < deadline) {
    KeyRead k = readKey(waits);
    if (!k.key.empty()) keys.push_back(std::move(k));
    returned = keys.size();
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
      {"lone escape then a letter", {{"\033"}, {"x", 1}}, {"\033", "x"}},
      {"alt x", {{"\033x"}}, {"\033x"}},
      {"arrow", {{"\033[A"}}, {"up"}},
      {"bytes of one key arriving apart", {{"\033["}, {"B", 0, true}}, {"down"}},
      {"ss3 f1", {{"\033OP"}}, {"f1"}},
      {"console f1", {{"\033[[A"}}, {"f1"}},
      {"console prefix unknown", {{"\033[[B"}}, {"\033[[B"}},
      {"paste marker is one key", {{"\033[200~ab"}}, {"\033[200~", "a", "b"}},
      {"modifier parameters", {{"\033[1;5A"}}, {"\033[1;5A"}},
      {"cut after sixteen bytes",
       {{"\033[012345678901234" "56A"}},
       {"\033[012345678901234", "5", "6", "A"}},
      {"utf-8", {{"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"}}, {"\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80"}},
      {"utf-8 bytes arriving apart", {{"\xC3"}, {"\xA9", 0, true}}, {"\xC3\xA9"}},
      {"stray continuation byte", {{"\xA9z"}}, {"\xA9", "z"}},
      // A lead byte without its continuation bytes ends at the next byte that
      // cannot continue it, which is kept for the next key.
      {"latin-1 letter then enter", {{"\xE9\r"}}, {"\xE9", "\r"}},
      {"four-byte lead then escape", {{"\xF0\033"}, {"x", 2}}, {"\xF0", "\033", "x"}},
      {"cut character then an arrow", {{"\xE2\x82\033[A"}}, {"\xE2\x82", "up"}},
      {"8-bit meta byte", {{"\xE1" "a\xFF" "b"}}, {"\xE1", "a", "\xFF", "b"}},
      {"lead byte and nothing after it", {{"\xC3"}, {"\x03", 1}}, {"\xC3", "\x03"}},
      {"control bytes", {{"\r\x03\x7f\t"}}, {"\r", "\x03", "\x7f", "\t"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(names(readKeys(c.feed, false, c.want.size())), c.want) << c.name;
  }
}

TEST(Key, EndOfInputIsQEveryTime) {
  const auto keys = readKeys({{"q"}}, true, 3);
  ASSERT_EQ(keys.size(), 3u);
  EXPECT_EQ(keys[0].key, "q");
  EXPECT_FALSE(keys[0].ended) << "a typed q is a letter";
  for (size_t i = 1; i < 3; ++i) {
    EXPECT_EQ(keys[i].key, "q");
    EXPECT_TRUE(keys[i].ended);
  }
}

TEST(Key, WaitsWithNothingMoreToCome) {
  const struct {
    const char* name;
    std::string bytes;
    std::string want;
    std::chrono::milliseconds atLeast, below;
  } cases[] = {
      {"escape is reported after the sequence wait", "\033", "\033", 24ms, 110ms},
      {"stray byte: not waiting for bytes that never come", "\xF0", "\xF0", 0ms, 110ms},
      {"nothing within the key wait is no key", "", "", 119ms, 300ms},
  };
  for (const auto& c : cases) {
    Pipe p;
    FdSwap in(STDIN_FILENO, p.r);
    p.write(c.bytes);
    const auto start = Clock::now();
    const KeyRead k = readKey();
    const auto took = Clock::now() - start;
    EXPECT_EQ(k.key, c.want) << c.name;
    EXPECT_FALSE(k.ended) << c.name;
    EXPECT_GE(took, c.atLeast) << c.name;
    EXPECT_LT(took, c.below) << c.name;
  }
}

}  // namespace

}  // namespace brindle::fileserver
