// smb.conf read line by line as Samba reads it, following its include
// lines: where each section header and parameter stands. testparm merges a
// repeated section into the first and shows no file names, so this is how
// `check` finds a share defined twice and names the file that redirects
// Samba elsewhere.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace brindle::fileserver {

struct SmbConfPlace {
  std::string file;
  size_t line = 0;  // of the first physical line

  std::string text() const { return file + " line " + std::to_string(line); }
};

struct SmbConfSection {
  std::string name;
  SmbConfPlace place;
};

struct SmbConfParameter {
  std::string section;  // as written in its header; "global" before any header
  std::string name;     // as written, white space inside collapsed
  std::string value;
  SmbConfPlace place;
};

struct SmbConfFiles {
  std::vector<SmbConfSection> sections;
  std::vector<SmbConfParameter> parameters;
};

using FileLoader = std::function<std::optional<std::string>(const std::string& path)>;

// Reads `path` and, in place, every file its include lines name (a name
// with a % substitution or a file that cannot be read is passed over, as
// Samba passes over a missing include).
SmbConfFiles readSmbConfFiles(const std::string& path, const FileLoader& load);
SmbConfFiles readSmbConfFiles(const std::string& path);

}  // namespace brindle::fileserver
