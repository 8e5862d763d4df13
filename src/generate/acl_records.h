// What the last successful permission pass of each share was made from, kept
// so that an apply can leave alone the shares whose entries cannot have
// changed. A missing or unreadable record only means a full pass.
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "common/error.h"

namespace brindle::fileserver {

struct AclRecord {
  std::string folder;  // the resolved share folder
  std::string inputs;  // everything the entries were made from, one line
};

// By share name.
using AclRecords = std::map<std::string, AclRecord, std::less<>>;

// The records of a file; none when it is missing, unreadable or of another
// format.
AclRecords readAclRecords(const std::string& file);
// The text of a records file.
std::string formatAclRecords(const AclRecords& records);
// Replaces the records file, unless it already holds exactly these records.
// When it cannot be written it is removed, so that no stale record survives.
Status writeAclRecords(const std::string& file, const AclRecords& records);

}  // namespace brindle::fileserver
