/*
 * Runs systemctl with its output and error streams combined. On failure the error names the whole
 * command line and carries what systemctl printed. When it printed nothing, unitReason's account
 * of the unit's state is used instead.
 */
#include "service/systemctl.h"

#include "common/process.h"
#include "common/utf8.h"
#include "service/unit_health.h"

namespace brindle::fileserver {

Status systemctl(const std::vector<std::string>& args, const std::string& unit) {
  std::vector<std::string> argv{"systemctl"};
  argv.insert(argv.end(), args.begin(), args.end());
  argv.push_back(unit);
  RunOptions options;
  options.output = RunOptions::Output::Combined;
  const RunResult r = runProgram(argv, options);
  if (r.status) return ok();
  std::string said = trimSpace(r.output);
  if (said.empty()) said = unit + ": " + unitReason(unit);
  return fail(Error::wrap(joinWords(argv) + ": ", r.status.error(), ": " + said));
}

}  // namespace brindle::fileserver
