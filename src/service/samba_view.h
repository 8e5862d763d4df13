// Samba's own reading of a configuration: every section with its parameters
// as `testparm -s -v` prints them, so values are compared in Samba's terms.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "common/error.h"

namespace brindle::fileserver {

struct SambaView {
  std::vector<std::string> sections;  // in order, "global" first
  std::map<std::string, std::map<std::string, std::string>> params;

  bool hasSection(const std::string& section) const { return params.contains(section); }
  // The parameter in force for a section: its own, else [global]'s.
  std::optional<std::string> value(const std::string& section, const std::string& key) const;
};

// testparm on the file at `path`.
Result<SambaView> sambaView(const std::string& path);
// testparm on a configuration text (fed through standard input).
Result<SambaView> sambaViewOfText(const std::string& text);
// Parses what testparm printed.
SambaView parseSambaView(const std::string& output);

}  // namespace brindle::fileserver
