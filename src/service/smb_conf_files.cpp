/*
 * Reads smb.conf into flat lists of section headers and parameters, each with its file and line.
 * Reader recurses at an include line, so the included file's entries come right after that line.
 * section_ is shared across the recursion, so the current section carries into an included file
 * and back out of it. Files that cannot be loaded and include names with % are passed over.
 */
#include "service/smb_conf_files.h"

#include "common/files.h"
#include "common/lines.h"
#include "common/utf8.h"
#include "store/samba_syntax.h"

namespace brindle::fileserver {

namespace {

// Include lines may name each other; Samba stops such loops too.
constexpr int kMaxIncludeDepth = 16;

std::string collapseBlanks(std::string_view s) {
  std::string out;
  // For example, "Force  User" becomes "Force User".
  for (const std::string& word : splitFields(s)) out += (out.empty() ? "" : " ") + word;
  return out;
}

class Reader {
 public:
  explicit Reader(const FileLoader& load) : load_(load) {}

  void read(const std::string& path, int depth) {
    // Deeper includes are dropped without a word, so a file that includes itself is read 17 times.
    if (depth > kMaxIncludeDepth) return;
    const auto text = load_(path);
    if (!text) return;
    for (const SambaLine& line : sambaLines(*text)) {
      const size_t first = line.first;
      const std::string trimmed = trimSpace(line.text);
      if (trimmed.empty() || trimmed.front() == '#' || trimmed.front() == ';') continue;
      const SmbConfPlace place{path, first + 1};
      if (trimmed.front() == '[') {
        const size_t close = trimmed.find(']');
        // A header without "]" is skipped, and the current section stays as it was.
        if (close == std::string::npos) continue;
        section_ = trimSpace(trimmed.substr(1, close - 1));
        files_.sections.push_back({section_, place});
        continue;
      }
      const size_t eq = trimmed.find('=');
      if (eq == std::string::npos) continue;
      SmbConfParameter p{section_, collapseBlanks(trimmed.substr(0, eq)), trimSpace(trimmed.substr(eq + 1)), place};
      const std::string key = sambaParameterKey(p.name);
      files_.parameters.push_back(p);
      // The include line is recorded before its file is read, so it comes ahead of that file's
      // entries.
      if (key == "include" && !p.value.empty() && p.value.find('%') == std::string::npos) read(p.value, depth + 1);
    }
  }

  SmbConfFiles take() { return std::move(files_); }

 private:
  const FileLoader& load_;
  std::string section_ = "global";
  SmbConfFiles files_;
};

}  // namespace

SmbConfFiles readSmbConfFiles(const std::string& path, const FileLoader& load) {
  Reader reader(load);
  reader.read(path, 0);
  return reader.take();
}

SmbConfFiles readSmbConfFiles(const std::string& path) {
  return readSmbConfFiles(path, [](const std::string& p) -> std::optional<std::string> {
    auto text = readFile(p);
    if (!text) return std::nullopt;
    return *text;
  });
}

}  // namespace brindle::fileserver
