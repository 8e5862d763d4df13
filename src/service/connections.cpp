#include "service/connections.h"

#include <unistd.h>

#include "common/output.h"
#include "common/process.h"
#include "common/utf8.h"

namespace brindle::fileserver {

namespace {

// The tool's standard output, trimmed; empty when it is missing or fails.
std::string toolOutput(const std::vector<std::string>& argv) {
  RunOptions options;
  options.output = RunOptions::Output::Stdout;
  return trimSpace(runProgram(argv, options).output);
}

}  // namespace

void printConnections(const fsSettings& s) {
  // Samba always comes first, whatever the stored order of the protocols.
  if (s.hasProtocol("smb")) {
    // Samba's state is root's: without root smbstatus fails and an empty
    // listing would claim that nobody is connected.
    RunOptions options;
    options.output = RunOptions::Output::Stdout;
    const RunResult r = runProgram({"smbstatus", "-b"}, options);
    const bool unknown = !r.status && ::geteuid() != 0;
    writeOut("Samba:\n" + (unknown ? std::string("unknown: needs root") : trimSpace(r.output)) + "\n");
  }
  if (s.hasProtocol("nfs")) {
    writeOut("NFS clients (port 2049):\n" +
             toolOutput({"ss", "-Htn", "state", "established", "( sport = :2049 )"}) + "\n");
  }
}

}  // namespace brindle::fileserver
