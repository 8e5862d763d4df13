/*
 * Tests the terminal helpers by swapping standard input or output for pipes and pseudo-terminals
 * with FdSwap and setting variables for each case with EnvScope. They cover env's fallback rule,
 * the colour and glyph decisions, size() on a pipe and on pseudo-terminals of given sizes,
 * readable() on data, end of input and timeout, the attributes and escape sequences of nativeTerm,
 * and writeTerminal against a non-blocking pseudo-terminal. Each case streams its inputs into the
 * failure message.
 */
#include "terminal/term.h"

#include <gtest/gtest.h>

#include <poll.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "unit/test_support.h"

namespace brindle::fileserver {

namespace {

TEST(Env, UnsetAndEmptyGiveTheFallback) {
  // The three variables cover set, set but empty, and unset; env treats the last two alike.
  EnvScope e({{"BRINDLE_T_SET", "v"}, {"BRINDLE_T_EMPTY", ""}, {"BRINDLE_T_UNSET", std::nullopt}});
  EXPECT_EQ(env("BRINDLE_T_SET", "d"), "v");
  EXPECT_EQ(env("BRINDLE_T_EMPTY", "d"), "d");
  EXPECT_EQ(env("BRINDLE_T_UNSET", "d"), "d");
}

TEST(ColourEnabled, Environment) {
  const std::string dir = ::testing::TempDir();
  const std::string mono = dir + "/banner-mono.conf";
  const std::string colour = dir + "/banner-colour.conf";
  // The monochrome file holds the marker only inside a comment line, which still turns colour off
  // because the whole text is searched; the colour file spells "Monochrome" with a capital, which
  // the case-sensitive find does not match.
  std::ofstream(mono) << "# COLOURS=monochrome would be the quiet look\nTITLE=\"x\"\n";
  std::ofstream(colour) << "COLOURS=\"auto\"\nCOLOURS=Monochrome\n";
  // A banner file that cannot be read leaves colour on, as does the folder path in the last case.
  const std::string missing = dir + "/no-such-banner.conf";
  const struct {
    std::optional<std::string> noColor, term, banner;
    bool want;
  } cases[] = {
      {std::nullopt, "xterm", missing, true},
      {"1", "xterm", missing, false},
      {"", "xterm", missing, true},  // set but empty does not count
      {std::nullopt, "dumb", missing, false},
      {std::nullopt, "xterm-dumb", missing, true},
      {std::nullopt, std::nullopt, missing, true},
      {std::nullopt, "xterm", mono, false},  // the marker counts even inside a comment
      {std::nullopt, "xterm", colour, true},
      {std::nullopt, "xterm", dir, true},  // unreadable: a folder
  };
  for (const auto& c : cases) {
    EnvScope e({{"NO_COLOR", c.noColor}, {"TERM", c.term}, {"BRINDLE_BANNER_CONF", c.banner}});
    EXPECT_EQ(colourEnabled(), c.want) << c.noColor.value_or("-") << " " << c.term.value_or("-") << " "
                                       << c.banner.value_or("-");
  }
}

TEST(Glyphs, LocaleAndAsciiSwitch) {
  using V = std::optional<std::string>;
  // Lookup order is LC_ALL, LC_CTYPE, LANG; an empty LC_ALL counts as unset and falls through. The
  // match is on the upper-cased value, so "utf8" counts too.
  const struct {
    V ascii, lcAll, lcCtype, lang;
    std::string marker;
  } cases[] = {
      {std::nullopt, std::nullopt, std::nullopt, "en_US.utf8", "\u25B8"},
      {std::nullopt, std::nullopt, std::nullopt, "en_US.UTF-8", "\u25B8"},
      {std::nullopt, "C", std::nullopt, "en_US.UTF-8", ">"},  // LC_ALL wins
      {std::nullopt, "", "de_DE.UTF-8", "C", "\u25B8"},       // empty LC_ALL is skipped
      {std::nullopt, std::nullopt, "C", "en_US.UTF-8", ">"},
      {std::nullopt, std::nullopt, std::nullopt, std::nullopt, ">"},
      {"1", std::nullopt, std::nullopt, "en_US.UTF-8", ">"},
      {"true", std::nullopt, std::nullopt, "en_US.UTF-8", "\u25B8"},  // only "1" forces ASCII
  };
  for (const auto& c : cases) {
    EnvScope e({{"BRINDLE_ASCII", c.ascii}, {"LC_ALL", c.lcAll}, {"LC_CTYPE", c.lcCtype}, {"LANG", c.lang}});
    const GlyphSet g = glyphs();
    EXPECT_EQ(g.marker, c.marker) << c.lang.value_or("-") << " " << c.lcAll.value_or("-");
    // The marker tells the sets apart, so the other two glyphs are checked against the set it
    // implies.
    if (c.marker == ">") {
      EXPECT_EQ(g.horizontal, "-");
      EXPECT_EQ(g.vertical, "|");
    } else {
      EXPECT_EQ(g.horizontal, "\u2500");
      EXPECT_EQ(g.vertical, "\u2502");
    }
  }
}

TEST(Size, FromTheTerminalOrTheFallback) {
  {
    Pipe p;
    FdSwap in(STDIN_FILENO, p.r);
    // The window-size query fails on a pipe, so the fallback applies.
    EXPECT_EQ(size(), std::make_pair(80, 24)) << "not a terminal";
  }
  const struct {
    unsigned short cols, rows;
    std::pair<int, int> want;
  } cases[] = {{100, 30, {100, 30}}, {100, 0, {100, 0}}, {0, 30, {80, 24}}};
  for (const auto& c : cases) {
    Pty t(c.cols, c.rows);
    FdSwap in(STDIN_FILENO, t.slave);
    EXPECT_EQ(size(), c.want) << c.cols << "x" << c.rows;
  }
}

TEST(Readable, DataEndAndTimeout) {
  Pipe p;
  FdSwap in(STDIN_FILENO, p.r);
  // An empty pipe with its write end open times out after 10 ms.
  EXPECT_FALSE(readable(10));
  p.write("x");
  EXPECT_TRUE(readable(10));
  char c;
  ASSERT_EQ(::read(STDIN_FILENO, &c, 1), 1);
  // With the write end closed, select reports the read end ready at end of input.
  p.closeWrite();
  EXPECT_TRUE(readable(10)) << "end of input counts as readable";
}

TEST(NativeTerm, EnterFailuresChangeNothing) {
  Pty t;
  Pipe p;
  const struct {
    int out, in;
    const char* message;
    bool notTty;  // the error carries the cause ENOTTY
  } cases[] = {
      {p.w, t.slave, "standard output must be a terminal", false},
      {t.slave, p.r, "a terminal is required: inappropriate ioctl for device", true},
  };
  for (const auto& c : cases) {
    FdSwap out(STDOUT_FILENO, c.out);
    FdSwap in(STDIN_FILENO, c.in);
    nativeTerm term;
    const Status s = term.enter();
    ASSERT_FALSE(s);
    EXPECT_EQ(s.error().message(), c.message);
    EXPECT_EQ(s.error().cause() != nullptr, c.notTty) << c.message;
    EXPECT_EQ(s.error().is(ENOTTY), c.notTty) << c.message;
    EXPECT_FALSE(term.raw);
  }
  // Escape sequences are written only after the attributes are set, so neither failure writes any.
  EXPECT_EQ(t.drain(), "") << "nothing written on failure";
}

TEST(NativeTerm, EnterAndLeave) {
  Pty t;
  termios before{};
  ASSERT_EQ(::tcgetattr(t.slave, &before), 0);
  FdSwap out(STDOUT_FILENO, t.slave);
  FdSwap in(STDIN_FILENO, t.slave);
  nativeTerm term;
  ASSERT_TRUE(term.enter());
  EXPECT_TRUE(term.raw);
  termios raw{};
  ASSERT_EQ(::tcgetattr(t.slave, &raw), 0);
  // Only the listed flags are cleared; VMIN 1 with VTIME 0 makes each read wait for at least one
  // byte.
  EXPECT_EQ(raw.c_iflag, before.c_iflag & ~static_cast<tcflag_t>(ICRNL | IXON));
  EXPECT_EQ(raw.c_lflag, before.c_lflag & ~static_cast<tcflag_t>(ECHO | ICANON | ISIG | IEXTEN));
  EXPECT_EQ(raw.c_oflag, before.c_oflag) << "output processing stays on";
  EXPECT_EQ(raw.c_cflag, before.c_cflag);
  EXPECT_EQ(raw.c_cc[VMIN], 1);
  EXPECT_EQ(raw.c_cc[VTIME], 0);
  EXPECT_EQ(t.drain(), "\033[?1049h\033[?25l");

  term.leave();
  term.leave();  // a second leave does nothing
  EXPECT_FALSE(term.raw);
  termios after{};
  ASSERT_EQ(::tcgetattr(t.slave, &after), 0);
  EXPECT_EQ(after.c_iflag, before.c_iflag);
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(after.c_cc[VMIN], before.c_cc[VMIN]);
  EXPECT_EQ(t.drain(), "\033[0m\033[?25h\033[?1049l");
}

TEST(WriteTerminal, WaitsForANonBlockingTerminal) {
  // Far more than the terminal buffers, read only after a pause: the writer
  // meets EAGAIN and must wait rather than drop the rest.
  Pty t;
  ::fcntl(t.slave, F_SETFL, ::fcntl(t.slave, F_GETFL) | O_NONBLOCK);
  std::string frame;
  // 100 rows of 1000 bytes, 100000 bytes in all.
  for (int row = 0; row < 100; ++row) frame += std::string(999, static_cast<char>('a' + row % 26)) + "\r";
  std::string got;
  std::jthread reader([&] {
    // The pause lets the writer fill the terminal's buffer and meet EAGAIN before anything is
    // read.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    char buf[4096];
    while (got.size() < frame.size() && std::chrono::steady_clock::now() < deadline) {
      pollfd p{t.master, POLLIN, 0};
      // The short poll lets the loop recheck the deadline while no data comes.
      if (::poll(&p, 1, 20) <= 0) continue;
      const ssize_t n = ::read(t.master, buf, sizeof buf);
      if (n > 0) got.append(buf, static_cast<size_t>(n));
    }
  });
  {
    FdSwap out(STDOUT_FILENO, t.slave);
    writeTerminal(frame);
  }
  reader.join();
  EXPECT_EQ(got.size(), frame.size());
  // EXPECT_TRUE on the comparison reports only the message, not two 100000-byte strings.
  EXPECT_TRUE(got == frame) << "every row, in order";
}

}  // namespace

}  // namespace brindle::fileserver
