#include "service/findings.h"

#include <algorithm>

#include "common/files.h"
#include "common/utf8.h"

namespace brindle::fileserver {

size_t Findings::count(const std::string& level) const {
  return static_cast<size_t>(std::count_if(all_.begin(), all_.end(), [&](const Finding& f) { return f.level == level; }));
}

std::string findingsText(const Findings& f) {
  std::string text;
  for (const Finding& line : f.all()) {
    text += padRight(line.level, 4) + " " + padRight(line.subject, 20) + " " + line.message + "\n";
  }
  return text + "summary: " + std::to_string(f.count("ok")) + " ok, " + std::to_string(f.count("warn")) + " warn, " +
         std::to_string(f.failures()) + " fail\n";
}

std::string shareSubject(const std::string& name) { return "share " + name; }

void checkFileContent(Findings& f, const std::string& path, const std::string& generated) {
  auto content = readFile(path);
  if (!content) {
    f.failed("file " + path, content.error().message());
  } else if (*content != generated) {
    f.failed("file " + path, "differs from what the settings generate (apply writes it again)");
  } else {
    f.passed("file " + path, "as the settings generate");
  }
}

}  // namespace brindle::fileserver
