/*
 * Reads and writes field files. readFields keeps only KEY=value lines whose key is listed, strips
 * one pair of surrounding double quotes, and rejects values holding forbidden characters.
 * writeFields rebuilds the whole file from the listed keys in list order, quoting every value, and
 * passes the text to writeGenerated, which creates the directory and replaces the file atomically.
 * Unlisted keys are ignored on read and dropped on write.
 */
#include "store/field_file.h"

#include <algorithm>
#include <cerrno>

#include "common/atomic_write.h"
#include "common/files.h"
#include "common/lines.h"
#include "common/utf8.h"

namespace brindle::fileserver {

namespace {

constexpr std::string_view kHeader = "# Managed by brindle-fileserver\n";

bool isListed(KeyList keys, std::string_view key) {
  return std::find(keys.begin(), keys.end(), key) != keys.end();
}

}  // namespace

bool isValidFieldValue(std::string_view value) {
  // The explicit length 4 keeps the NUL in the set; a plain literal would end the view before it.
  return value.find_first_of(std::string_view("\"\r\n\0", 4)) == std::string_view::npos;
}

Result<Values> readFields(const std::string& path, KeyList keys) {
  auto content = readFile(path);
  if (!content) {
    // Only a missing file counts as empty; any other read error, such as the path being a
    // directory, is returned.
    if (content.error().code() == ENOENT) return Values{};
    return fail(content.error());
  }
  Values values;
  for (const std::string& raw : splitLines(*content)) {
    const std::string line = trimSpace(raw);
    const size_t eq = line.find('=');
    if (eq != std::string::npos) {
      // The line is trimmed before the split but the key is not trimmed again, so "PATH =" yields
      // the key "PATH " and is skipped as unlisted.
      std::string_view key = std::string_view(line).substr(0, eq);
      if (isListed(keys, key)) {
        std::string value = trimSpace(std::string_view(line).substr(eq + 1));
        // Quotes come off only when both ends have one. A lone opening quote stays in the value
        // and is then rejected.
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
          value = value.substr(1, value.size() - 2);
        }
        if (!isValidFieldValue(value)) return fail(path + ": invalid " + std::string(key) + " value");
        // A repeated key takes the value of its last line.
        values.insert_or_assign(std::string(key), std::move(value));
      }
    }
  }
  return values;
}

Status writeFields(const std::string& path, KeyList keys, const Values& values) {
  std::string text(kHeader);
  for (std::string_view key : keys) {
    auto it = values.find(key);
    if (it == values.end()) continue;
    // Every value is checked before writeGenerated runs, so a refused value leaves the old file
    // untouched.
    if (!isValidFieldValue(it->second)) return fail("invalid value for " + std::string(key));
    text.append(key).append("=\"").append(it->second).append("\"\n");
  }
  return writeGenerated(path, text);
}

Status writeGenerated(const std::string& path, std::string_view content) {
  if (auto s = makeDirs(dirName(path), 0755); !s) return s;
  return writeFileAtomic(path, content, 0644, kFieldTempPrefix);
}

}  // namespace brindle::fileserver
