#include "accounts/password.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

constexpr const char* kRule = "passwords must match and contain at least 8 characters";

// Puts `input` on standard input for the lifetime of the object.
class StdinFrom {
 public:
  explicit StdinFrom(int fd) : saved_(dup(0)) {
    dup2(fd, 0);
    close(fd);
  }
  ~StdinFrom() {
    dup2(saved_, 0);
    close(saved_);
  }

 private:
  int saved_;
};

int pipeWith(const std::string& input) {
  int p[2];
  EXPECT_EQ(pipe(p), 0);
  EXPECT_EQ(write(p[1], input.data(), input.size()), static_cast<ssize_t>(input.size()));
  close(p[1]);
  return p[0];
}

TEST(Password, ReadsLinesWithoutReadingAhead) {
  const int fd = pipeWith("first\r\nsecond\nrest");
  EXPECT_EQ(readInputLine(fd), "first\r\n");
  EXPECT_EQ(readInputLine(fd), "second\n");
  EXPECT_EQ(readInputLine(fd), "rest");
  EXPECT_EQ(readInputLine(fd), "");
  close(fd);
}

TEST(Password, TrimsOnlyLineEnds) {
  EXPECT_EQ(trimLineEnd("pass word \t\r\n\r\n"), "pass word \t");
  EXPECT_EQ(trimLineEnd(" \rx\n\r"), " \rx");
  EXPECT_EQ(trimLineEnd("\n"), "");
}

TEST(Password, NeedsEightCharactersAndAMatch) {
  struct Case {
    std::string first, second;
    bool accepted;
  };
  const Case cases[] = {
      {"12345678", "12345678", true},
      {"1234567", "1234567", false},
      {"ääääääää", "ääääääää", true},        // 8 characters, 16 bytes
      {"ääää", "ääää", false},                // 8 bytes, 4 characters
      {"\xff\xfe\xfd\xfc\xfb\xfa\xf9\xf8", "\xff\xfe\xfd\xfc\xfb\xfa\xf9\xf8", true},  // invalid bytes count one each
      {"12345678 ", "12345678", false},       // a trailing space belongs to the password
      {"12345678", "12345679", false},
  };
  for (const Case& c : cases) {
    auto r = checkPassword(c.first, c.second);
    EXPECT_EQ(r.has_value(), c.accepted) << c.first;
    if (!r) {
      EXPECT_EQ(r.error().message(), kRule);
    }
  }
}

TEST(Password, FromAPipe) {
  struct Case {
    std::string input;
    const char* want;  // nullptr: rejected
  };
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
  EXPECT_EQ(readInputLine(0), "next command\n");
}

TEST(Password, NullDeviceIsNoTerminal) {
  StdinFrom in(open("/dev/null", O_RDONLY));
  auto r = password();
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().message(), kRule);
}

}  // namespace
