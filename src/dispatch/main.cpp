// Entry point: the base name of the program chooses the module dispatcher
// ("module") or the auxiliary commands (any other name).
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "common/error.h"
#include "common/files.h"
#include "common/output.h"
#include "dispatch/module.h"
#include "dispatch/auxiliary_command.h"

using namespace brindle::fileserver;

int main(int argc, char** argv) {
  // A closed pipe is reported as a write error, not a signal.
  std::signal(SIGPIPE, SIG_IGN);
  const std::string program = argc > 0 ? argv[0] : "";
  std::vector<std::string> words(argv + (argc > 0 ? 1 : 0), argv + argc);
  const Status result = baseName(program) == "module" ? fileserverModule(words) : run(words);
  // An answer that did not reach its reader whole is a failure: the host tool
  // would take a cut answer for the full one.
  errno = 0;
  const bool flushed = std::fflush(stdout) == 0;
  const int err = errno;
  if (!result) {
    writeErr(result.error().message() + "\n");
    return 1;
  }
  if (!flushed || std::ferror(stdout)) {
    writeErr((!flushed && err != 0 ? systemError("write standard output", err).message()
                                   : std::string("write standard output: output error")) +
             "\n");
    return 1;
  }
  return 0;
}
