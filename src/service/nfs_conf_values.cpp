/*
 * Reads nfs.conf-style text into section, key and value triples, with sections and keys
 * lowercased, and compares two values as booleans when both read as one.
 */
#include "service/nfs_conf_values.h"

#include <optional>

#include "common/lines.h"
#include "common/utf8.h"

namespace brindle::fileserver {

namespace {

std::optional<bool> boolean(const std::string& v) {
  const std::string l = asciiLower(v);
  // The words are matched after ASCII lowercasing, so "Yes" and "ON" count as well.
  if (l == "y" || l == "yes" || l == "t" || l == "true" || l == "on" || l == "1") return true;
  if (l == "n" || l == "no" || l == "f" || l == "false" || l == "off" || l == "0") return false;
  return std::nullopt;
}

}  // namespace

std::vector<NfsConfValue> parseNfsConf(const std::string& text) {
  std::vector<NfsConfValue> values;
  std::string section;
  for (const std::string& raw : splitLines(text)) {
    const std::string line = trimSpace(raw);
    // Blank lines and lines starting with # or ; are comments.
    if (line.empty() || line.front() == '#' || line.front() == ';') continue;
    if (line.front() == '[') {
      const size_t close = line.find(']');
      // A header without "]" takes the rest of the line as its name; "[Mountd]" becomes "mountd".
      section = asciiLower(trimSpace(line.substr(1, close == std::string::npos ? std::string::npos : close - 1)));
      continue;
    }
    const size_t eq = line.find('=');
    // A line without "=" is skipped. Only the first "=" splits the line, so a value may contain
    // more.
    if (eq == std::string::npos) continue;
    // Lines before any header get an empty section.
    values.push_back({section, asciiLower(trimSpace(line.substr(0, eq))), trimSpace(line.substr(eq + 1))});
  }
  return values;
}

bool isSameNfsConfValue(const std::string& a, const std::string& b) {
  const auto ba = boolean(a), bb = boolean(b);
  // Compared by meaning only when both sides are booleans: "1" equals "yes", but "20048" against
  // "yes" falls back to exact text.
  if (ba && bb) return *ba == *bb;
  return a == b;
}

}  // namespace brindle::fileserver
