#include "service/export_table.h"

#include <algorithm>

#include "common/lines.h"
#include "common/utf8.h"
#include "store/protocol_table.h"

namespace brindle::fileserver {

namespace {

// exportfs writes some bytes of a path (white space among them) as a
// backslash and three octal digits.
std::string unescapeOctal(std::string_view s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\\' && i + 3 < s.size() && std::all_of(s.begin() + i + 1, s.begin() + i + 4, [](char c) {
          return c >= '0' && c <= '7';
        })) {
      out.push_back(static_cast<char>((s[i + 1] - '0') * 64 + (s[i + 2] - '0') * 8 + (s[i + 3] - '0')));
      i += 3;
    } else {
      out.push_back(s[i]);
    }
  }
  return out;
}

}  // namespace

ExportTable exportTable(std::string_view listing) {
  ExportTable table;
  for (const std::string& line : splitLines(listing)) {
    const std::vector<std::string> words = splitFields(line);
    if (words.size() < 2) continue;
    const std::string path = unescapeOctal(words[0]);
    for (size_t i = 1; i < words.size(); ++i) {
      const size_t open = words[i].find('(');
      const std::string client = words[i].substr(0, open);
      std::string options = open == std::string::npos ? "" : words[i].substr(open + 1);
      if (!options.empty() && options.back() == ')') options.pop_back();
      table[{path, client}] = splitList(options);
    }
  }
  return table;
}

std::vector<std::string> wantedExportOptions(const share& sh, std::string_view mode) {
  const std::string& squash = sh.value("NFS_SQUASH");
  std::vector<std::string> want{std::string(mode)};
  want.insert(want.end(), kExportOptions.begin(), kExportOptions.end());
  want.emplace_back(squashOption(squash));
  // exportfs -s lists the squash option that is off as well.
  if (squash != "all") want.push_back("no_all_squash");
  return want;
}

}  // namespace brindle::fileserver
