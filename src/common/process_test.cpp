/*
 * Exercises runProgram and fsCommand against real programs. It covers success, failure messages
 * with their cause, the output capture modes, fed input, arguments holding shell characters, a run
 * that must read and write at once, and ErrorList's joining of errors.
 */
#include "common/process.h"

#include <gtest/gtest.h>
#include <unistd.h>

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
  // Every failure, including a program that cannot be found, must keep a cause alongside the
  // joined message.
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
  // With Stdout the child's standard error goes to /dev/null, so "two" is missing.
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
  // wc -c reads all of its input, so 200001 shows every byte crossed the pipe.
  RunResult r = runProgram({"wc", "-c"}, o);
  EXPECT_EQ(r.output, "200001\n");

  // No shell runs, so $(x), ; and * arrive as literal arguments.
  r = runProgram({"printf", "%s|", "a b", "$(x)", ";", "*"}, {RunOptions::Input::Empty, "", RunOptions::Output::Stdout});
  EXPECT_EQ(r.output, "a b|$(x)|;|*|");

  // Input::Empty gives cat /dev/null, so it ends at once with no output.
  r = runProgram({"cat"}, {RunOptions::Input::Empty, "", RunOptions::Output::Stdout});
  EXPECT_TRUE(r.status);
  EXPECT_EQ(r.output, "");
}

// A child that writes its output before it has read all its input: the
// helper must keep reading while it feeds. A deadlock ends the test run's
// child by the alarm instead of hanging.
TEST(RunProgramDeathTest, FeedsAndDrainsAMegabyteEachWayWithoutDeadlock) {
  // The body runs in a forked child. If the pump deadlocks, the alarm's SIGALRM kills the child
  // after 30 seconds, which fails the exit check instead of hanging.
  EXPECT_EXIT(
      {
        ::alarm(30);
        std::string input;
        for (int i = 0; input.size() < (1u << 20); ++i) input += std::to_string(i) + "\n";
        input.resize(1u << 20);
        RunOptions o;
        o.input = RunOptions::Input::Bytes;
        o.inputBytes = input;
        o.output = RunOptions::Output::Stdout;
        const RunResult cat = runProgram({"cat"}, o);
        // Output first, then the input: a megabyte out before anything is read.
        const RunResult first = runProgram({"sh", "-c", "head -c 1048576 /dev/zero; wc -c"}, o);
        const bool good = cat.status && cat.output == input && first.status &&
                          first.output == std::string(1u << 20, '\0') + "1048576\n";
        ::_exit(good ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(ErrorList, JoinsInOrderOnePerLine) {
  ErrorList errors;
  EXPECT_TRUE(errors.result());
  // An empty Status adds nothing, while both an Error and a failed Status are kept, joined by
  // newlines in order.
  errors.add(Status{});
  errors.add(Error("first"));
  errors.add(fail("second"));
  ASSERT_FALSE(errors.result());
  EXPECT_EQ(errors.result().error().message(), "first\nsecond");
}

}  // namespace brindle::fileserver
