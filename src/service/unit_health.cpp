/*
 * Reports units that should be running but are not. deadUnits skips the active ones and reads
 * systemctl show for the rest. deadBecause decides whether the inactivity is a fault, and reasonOf
 * adds the unit's states and its last journal line.
 */
#include "service/unit_health.h"

#include "common/lines.h"
#include "common/process.h"
#include "common/utf8.h"
#include "service/started_units.h"
#include "service/units.h"

namespace brindle::fileserver {

UnitShow parseUnitShow(std::string_view output) {
  UnitShow show;
  for (const std::string& line : splitLines(output)) {
    const size_t eq = line.find('=');
    // Lines without "=" and keys other than these four are ignored. A field that systemctl did not
    // print stays empty.
    if (eq == std::string::npos) continue;
    const std::string key = line.substr(0, eq);
    const std::string value = trimSpace(line.substr(eq + 1));
    if (key == "ActiveState") show.activeState = value;
    if (key == "SubState") show.subState = value;
    if (key == "Result") show.result = value;
    if (key == "InvocationID") show.invocation = value;
  }
  return show;
}

namespace {

UnitShow showUnit(const std::string& unit) {
  RunOptions options;
  options.output = RunOptions::Output::Stdout;
  return parseUnitShow(
      runProgram({"systemctl", "show", "-p", "Result,ActiveState,SubState,InvocationID", unit}, options).output);
}

// The last line the unit's processes logged in its last run.
std::string lastJournalLine(const std::string& invocation) {
  // Without an invocation ID there is no run to match in the journal.
  if (invocation.empty()) return "";
  RunOptions options;
  options.output = RunOptions::Output::Stdout;
  const RunResult r = runProgram(
      {"journalctl", "--quiet", "--no-pager", "-o", "cat", "-n", "1", "_SYSTEMD_INVOCATION_ID=" + invocation}, options);
  if (!r.status) return "";
  const std::vector<std::string> lines = splitLines(r.output);
  return lines.empty() ? "" : trimSpace(lines.back());
}

std::string reasonOf(const UnitShow& show) {
  // An empty ActiveState means show printed nothing usable, as when the systemctl run itself
  // failed.
  if (show.activeState.empty()) return "systemctl show tells nothing";
  std::string reason = "ActiveState=" + show.activeState + ", SubState=" + show.subState + ", Result=" + show.result;
  if (const std::string line = lastJournalLine(show.invocation); !line.empty()) reason += "; last logged: " + line;
  return reason;
}

}  // namespace

std::string unitReason(const std::string& unit) { return reasonOf(showUnit(unit)); }

std::optional<std::string> deadBecause(bool active, bool enabled, bool started, std::string_view activeState) {
  // A unit on its way up is not dead yet.
  if (active || activeState == "activating" || activeState == "reloading") return std::nullopt;
  // The order decides the reason. An enabled unit that has also failed reports "is enabled at
  // boot", and a disabled unit the module never started is dead only when it has failed.
  if (enabled) return "is enabled at boot";
  if (started) return "was started by brindle fileserver";
  if (activeState == "failed") return "has failed";
  return std::nullopt;
}

std::vector<DeadUnit> deadUnits(const fsSettings& s) {
  std::vector<DeadUnit> dead;
  for (const std::string& unit : units(s)) {
    if (systemd(unit, "is-active")) continue;
    const UnitShow show = showUnit(unit);
    // active is passed as false because the is-active check above has already let this unit
    // through.
    auto because = deadBecause(false, systemd(unit, "is-enabled"), isStartedByModule(unit), show.activeState);
    if (because) dead.push_back({unit, *because, reasonOf(show)});
  }
  return dead;
}

std::string deadUnitText(const DeadUnit& d) {
  // This gives "<unit> has failed: <reason>" for a failed unit and "<unit> is enabled at boot but
  // is not active: <reason>" otherwise.
  return d.unit + " " + d.because + (d.because == "has failed" ? ": " : " but is not active: ") + d.reason;
}

}  // namespace brindle::fileserver
