#include "common/process.h"

#include <gtest/gtest.h>

namespace brindle::fileserver {

TEST(FsCommand, SucceedsSilently) { EXPECT_TRUE(fsCommand("true")); }

TEST(FsCommand, ReportsProgramCauseAndTrimmedOutput) {
  const struct {
    std::string program;
    std::vector<std::string> args;
    std::string want;
  } cases[] = {
      {"sh", {"-c", "echo '  out'; echo err >&2; exit 3"}, "sh: exit status 3: out\nerr"},
      {"false", {}, "false: exit status 1: "},
      {"sh", {"-c", "kill -9 $$"}, "sh: killed by signal 9: "},
      {"no-such-program-here", {}, "no-such-program-here: executable file not found in PATH: "},
      {"/no/such/program", {}, "/no/such/program: cannot start /no/such/program: no such file or directory: "},
  };
  for (const auto& c : cases) {
    Status s = fsCommand(c.program, c.args);
    ASSERT_FALSE(s) << c.want;
    EXPECT_EQ(s.error().message(), c.want);
    ASSERT_NE(s.error().cause(), nullptr);
  }
}

TEST(RunProgram, CapturesStdoutAloneOrTogetherInOrder) {
  RunOptions out;
  out.output = RunOptions::Output::Stdout;
  RunResult r = runProgram({"sh", "-c", "echo one; echo two >&2; echo three"}, out);
  EXPECT_TRUE(r.status);
  EXPECT_EQ(r.output, "one\nthree\n");

  RunOptions both;
  both.output = RunOptions::Output::Combined;
  r = runProgram({"sh", "-c", "echo one; echo two >&2; echo three; exit 2"}, both);
  EXPECT_FALSE(r.status);
  EXPECT_EQ(r.output, "one\ntwo\nthree\n");  // kept also when the run failed
}

TEST(RunProgram, FeedsInputAndKeepsArgumentsWhole) {
  RunOptions o;
  o.input = RunOptions::Input::Bytes;
  o.inputBytes = std::string(200000, 'x') + "\n";  // larger than a pipe buffer
  o.output = RunOptions::Output::Stdout;
  RunResult r = runProgram({"wc", "-c"}, o);
  EXPECT_EQ(r.output, "200001\n");

  r = runProgram({"printf", "%s|", "a b", "$(x)", ";", "*"}, {RunOptions::Input::Empty, "", RunOptions::Output::Stdout});
  EXPECT_EQ(r.output, "a b|$(x)|;|*|");

  r = runProgram({"cat"}, {RunOptions::Input::Empty, "", RunOptions::Output::Stdout});
  EXPECT_TRUE(r.status);
  EXPECT_EQ(r.output, "");
}

TEST(ErrorList, JoinsInOrderOnePerLine) {
  ErrorList errors;
  EXPECT_TRUE(errors.result());
  errors.add(Status{});
  errors.add(Error("first"));
  errors.add(fail("second"));
  ASSERT_FALSE(errors.result());
  EXPECT_EQ(errors.result().error().message(), "first\nsecond");
}

}  // namespace brindle::fileserver
