/*
 * Tests the steps of password() with real pipes on file descriptor 0. StdinFrom swaps standard
 * input for the test's lifetime and restores it, and pipeWith fills a pipe and closes its write
 * end so that reads reach end of input. Because a pipe is not a terminal, password() never prompts
 * or touches echo here.
 */
#include "accounts/password.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace brindle::fileserver {

namespace {

constexpr const char* kRule = "passwords must match and contain at least 8 characters";

// Puts `input` on standard input for the lifetime of the object.
class StdinFrom {
 public:
  // Keeps a duplicate of the old standard input. It takes ownership of `fd`: after dup2 it closes
  // it, leaving descriptor 0 as the only reference.
  explicit StdinFrom(int fd) : saved_(dup(0)) {
    dup2(fd, 0);
    close(fd);
  }
  // Puts the saved input back on 0 and closes the spare copy, so each case leaves stdin as it
  // found it.
  ~StdinFrom() {
    dup2(saved_, 0);
    close(saved_);
  }

 private:
  int saved_;
};

// The whole input is written before any read, so it must fit in the pipe's buffer or the write
// blocks. Closing the write end lets readers see end of input.
int pipeWith(const std::string& input) {
  int p[2];
  EXPECT_EQ(pipe(p), 0);
  EXPECT_EQ(write(p[1], input.data(), input.size()), static_cast<ssize_t>(input.size()));
  close(p[1]);
  return p[0];
}

TEST(Password, ReadsLinesWithoutReadingAhead) {
  // The last piece has no "\n", so it is returned as is, and a further read at end of input gives
  // "".
  const int fd = pipeWith("first\r\nsecond\nrest");
  EXPECT_EQ(readInputLine(fd), "first\r\n");
  EXPECT_EQ(readInputLine(fd), "second\n");
  EXPECT_EQ(readInputLine(fd), "rest");
  EXPECT_EQ(readInputLine(fd), "");
  close(fd);
}

TEST(Password, TrimsOnlyLineEnds) {
  // Only trailing "\r" and "\n" go; the space and tab before them stay part of the password.
  EXPECT_EQ(trimLineEnd("pass word \t\r\n\r\n"), "pass word \t");
  EXPECT_EQ(trimLineEnd(" \rx\n\r"), " \rx");
  EXPECT_EQ(trimLineEnd("\n"), "");
}

TEST(Password, NeedsEightCharactersAndAMatch) {
  const char* utf8 = "passwords must be valid UTF-8 text";
  const char* control = "passwords must not contain a NUL or other control character";
  const char* tooLong = "passwords must not be longer than 254 bytes";
  struct Case {
    std::string first, second;
    const char* error;  // nullptr: accepted
  };
  // The substr(1) case is 7 bytes, so it fails the length rule, which checkPassword tests before
  // UTF-8 validity.
  const std::string invalid8 = "\xff\xfe\xfd\xfc\xfb\xfa\xf9\xf8";
  const Case cases[] = {
      {"12345678", "12345678", nullptr},
      {"1234567", "1234567", kRule},
      {"ääääääää", "ääääääää", nullptr},       // 8 characters, 16 bytes
      {"ääää", "ääää", kRule},                 // 8 bytes, 4 characters
      {invalid8.substr(1), invalid8.substr(1), kRule},  // invalid bytes count one each
      {invalid8, invalid8, utf8},
      {"1234567\xc3", "1234567\xc3", utf8},  // cut in the middle of a character
      {"12345678 ", "12345678", kRule},       // a trailing space belongs to the password
      {"12345678", "12345679", kRule},
      {"\t1234567\t", "\t1234567\t", nullptr},  // tabs are typed characters
      {std::string("abc\0defghij", 11), std::string("abc\0defghij", 11), control},
      {"abc\x1b" "defghij", "abc\x1b" "defghij", control},
      {"abc\rdefghij", "abc\rdefghij", control},
      {"abc\x7f" "defghij", "abc\x7f" "defghij", control},
      {"abc\u0085defghij", "abc\u0085defghij", control},  // C1 control, as UTF-8
      {std::string(254, 'a'), std::string(254, 'a'), nullptr},
      {std::string(255, 'a'), std::string(255, 'a'), tooLong},
      {std::string(252, 'a') + "ä", std::string(252, 'a') + "ä", nullptr},  // 254 bytes
      {std::string(253, 'a') + "ä", std::string(253, 'a') + "ä", tooLong},  // 255 bytes
  };
  // The message is compared only when the call failed and a failure was expected; the has_value
  // check above already covers a mismatch.
  for (const Case& c : cases) {
    auto r = checkPassword(c.first, c.second);
    EXPECT_EQ(r.has_value(), c.error == nullptr) << ::testing::PrintToString(c.first);
    if (!r && c.error) {
      EXPECT_EQ(r.error().message(), c.error) << ::testing::PrintToString(c.first);
    }
  }
}

TEST(Password, FromAPipe) {
  struct Case {
    std::string input;
    const char* want;  // nullptr: rejected
  };
  // A single line, or text with no "\n", leaves the second read empty, and password() then copies
  // the first entry. Empty input leaves both empty and fails the length rule.
  const Case cases[] = {
      {"secret12\n", "secret12"},
      {"secret12\nsecret12\n", "secret12"},
      {"secret12\r\nsecret12\r\n", "secret12"},
      {"secret12", "secret12"},
      {" secret12 \n", " secret12 "},
      {"secret12\nsecret13\n", nullptr},
      {"secret1\n", nullptr},
      {"", nullptr},
  };
  for (const Case& c : cases) {
    // Declared inside the loop so each case reads a fresh pipe and stdin is restored at the end of
    // each iteration.
    StdinFrom in(pipeWith(c.input));
    auto r = password();
    if (c.want) {
      ASSERT_TRUE(r.has_value()) << c.input << ": " << r.error().message();
      EXPECT_EQ(*r, c.want);
    } else {
      ASSERT_FALSE(r.has_value()) << c.input;
      EXPECT_EQ(r.error().message(), kRule);
    }
  }
}

TEST(Password, LeavesInputAfterTheSecondLine) {
  StdinFrom in(pipeWith("secret12\nsecret12\nnext command\n"));
  ASSERT_TRUE(password().has_value());
  // Reading one byte at a time leaves the third line unread for the next reader.
  EXPECT_EQ(readInputLine(0), "next command\n");
}

TEST(Password, NullDeviceIsNoTerminal) {
  // /dev/null is a character device, so the test -t check must tell it from a terminal; its reads
  // are empty, and an empty password fails the length rule.
  StdinFrom in(open("/dev/null", O_RDONLY));
  auto r = password();
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().message(), kRule);
}

}  // namespace

}  // namespace brindle::fileserver
