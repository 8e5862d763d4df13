/*
 * Keeps the record of started units as one unit name per line. Each call rereads the file, and
 * noteStarted rewrites it in full, so nothing is held in memory between calls. A missing or
 * unreadable file reads as an empty list.
 */
#include "service/started_units.h"

#include <algorithm>

#include "common/atomic_write.h"
#include "common/files.h"
#include "common/lines.h"
#include "host/paths.h"

namespace brindle::fileserver {

namespace {

std::vector<std::string> startedUnits() {
  auto text = readFile(paths::kStartedUnits);
  if (!text) return {};
  std::vector<std::string> list;
  for (std::string& line : splitLines(*text)) {
    if (!line.empty()) list.push_back(std::move(line));
  }
  return list;
}

}  // namespace

bool isStartedByModule(const std::string& unit) {
  const std::vector<std::string> list = startedUnits();
  return std::find(list.begin(), list.end(), unit) != list.end();
}

Status noteStarted(const std::string& unit, bool started) {
  std::vector<std::string> list = startedUnits();
  const auto it = std::find(list.begin(), list.end(), unit);
  // Nothing is written when the record already says what is asked, such as noting a listed unit as
  // started.
  if ((it != list.end()) == started) return ok();
  if (started) {
    list.push_back(unit);
  } else {
    // Only the first matching line is removed.
    list.erase(it);
  }
  std::string text;
  for (const std::string& u : list) text += u + "\n";
  // The parent directory may not exist yet, so it is created before the write.
  if (auto st = makeDirs(dirName(paths::kStartedUnits), 0755); !st) return st;
  return writeFileAtomic(paths::kStartedUnits, text, 0644, kFieldTempPrefix);
}

}  // namespace brindle::fileserver
