// NFS daemon settings as nfs-utils reads them: "[section]" lines and
// "key = value" lines, in a configuration file or in `nfsconf --dump`, which
// prints the merged result of /etc/nfs.conf and /etc/nfs.conf.d.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace brindle::fileserver {

struct NfsConfValue {
  std::string section;
  std::string key;
  std::string value;
};

// In order; a later line for the same key stands after an earlier one.
std::vector<NfsConfValue> parseNfsConf(const std::string& text);

// Two values equal as nfs-utils reads them: booleans by meaning ("y",
// "yes", "true", "on", "1" and their opposites), other values as written.
bool isSameNfsConfValue(const std::string& a, const std::string& b);

}  // namespace brindle::fileserver
