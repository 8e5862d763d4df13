#include "service/connections.h"

#include <unistd.h>

#include "common/process.h"
#include "common/utf8.h"
#include "store/protocol_table.h"

namespace brindle::fileserver {

namespace {

// The tool's standard output, trimmed; empty when it is missing or fails.
std::string toolOutput(const std::vector<std::string>& argv) {
  RunOptions options;
  options.output = RunOptions::Output::Stdout;
  return trimSpace(runProgram(argv, options).output);
}

}  // namespace

std::string connectionsText(const fsSettings& s) {
  std::string out;
  // Samba always comes first, whatever the stored order of the protocols.
  if (s.hasProtocol(kSamba.word)) {
    // Samba's state is root's: without root smbstatus fails and an empty
    // listing would claim that nobody is connected.
    RunOptions options;
    options.output = RunOptions::Output::Stdout;
    const RunResult r = runProgram({"smbstatus", "-b"}, options);
    const bool unknown = !r.status && ::geteuid() != 0;
    out += std::string(kSamba.label) + ":\n" + (unknown ? std::string("unknown: needs root") : trimSpace(r.output)) + "\n";
  }
  if (s.hasProtocol(kNfs.word)) {
    const std::string port(kNfs.port);
    out += std::string(kNfs.label) + " clients (port " + port + "):\n" +
           toolOutput({"ss", "-Htn", "state", "established", "( sport = :" + port + " )"}) + "\n";
  }
  return out;
}

}  // namespace brindle::fileserver
