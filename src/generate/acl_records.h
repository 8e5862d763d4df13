// What the last successful permission pass of each share was made from, kept
// so that an apply can leave alone the shares whose entries cannot have
// changed. A missing or unreadable record only means a full pass.
#pragma once

#include <map>
#include <optional>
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
// What tells the folder apart from every other folder, on this file system
// and any other, now or later: device and inode, the birth time, the file
// system's id and the file handle the kernel gives for it (which holds a
// generation number that a re-created inode does not repeat). Nothing when
// neither the birth time nor a file handle is to be had: the identity of
// such a folder cannot be proven, and its share is always walked.
std::optional<std::string> folderIdentity(const std::string& folder);

// Replaces the records file, unless it already holds exactly these records.
// When it cannot be written it is removed, so that no stale record survives.
Status writeAclRecords(const std::string& file, const AclRecords& records);

}  // namespace brindle::fileserver
