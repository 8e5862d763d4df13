// The one way the module runs outside programs: an argument vector started
// with posix_spawnp (a name without a slash is looked up in PATH), never a
// shell.
#pragma once

#include <string>
#include <vector>

#include "common/error.h"

namespace brindle::fileserver {

struct RunOptions {
  enum class Input { Empty, Bytes, Inherit };
  enum class Output { Discard, Stdout, Combined };
  Input input = Input::Empty;
  std::string inputBytes;            // with Input::Bytes
  Output output = Output::Discard;   // Stdout: standard error is discarded
};

struct RunResult {
  std::string output;  // what was captured, also when the run failed
  Status status;       // "exit status 3", "killed by signal 9", "not found in PATH", ...
};

// argv[0] is the program; the rest are its arguments.
RunResult runProgram(const std::vector<std::string>& argv, const RunOptions& options = {});

// Runs a program with empty standard input, output and error captured
// together; fails with "<program>: <run error>: <trimmed output>".
Status fsCommand(const std::string& program, const std::vector<std::string>& args = {});

}  // namespace brindle::fileserver
