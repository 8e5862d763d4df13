// The settings model: global settings, enabled protocols and shares, loaded
// fresh from the field files for every action.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/error.h"
#include "store/field_file.h"
#include "store/setting_table.h"

namespace brindle::fileserver {

struct share {
  std::string name;
  Values values;

  // The stored value of a key, or "" when absent.
  const std::string& value(std::string_view key) const;
  // Whether a yes/no key of the share is "yes".
  bool isYes(std::string_view key) const { return value(key) == "yes"; }
  // Whether Samba serves the share (SMB is "yes"), and NFS (NFS is "yes").
  bool isSambaShare() const { return isYes("SMB"); }
  bool isNfsShare() const { return isYes("NFS"); }
};

struct fsSettings {
  Values values;                        // the main configuration file as read
  std::vector<std::string> protocols;   // "smb" / "nfs", in stored order
  std::vector<share> shares;            // by share file name, byte order

  // The effective value of a global setting, defaults applied.
  std::string setting(std::string_view key) const;
  // Whether a yes/no global setting is "yes", defaults applied.
  bool isSettingYes(std::string_view key) const { return setting(key) == "yes"; }
  // Whether the share keeps a recycle bin: its own RECYCLE, else the global one.
  bool hasRecycleBin(const share& sh) const;
  bool hasProtocol(std::string_view protocol) const;
  // The share of that name, or nullptr.
  share* findShare(std::string_view name);
  const share* findShare(std::string_view name) const;
};

// The ending of a share's file in the share directory: "<name>.share".
inline constexpr std::string_view kShareFileSuffix = ".share";

// System directories that may neither be shared nor hold a shared folder.
inline constexpr std::array<std::string_view, 12> systemDirectories = {
    "/etc", "/usr", "/bin", "/sbin", "/lib", "/lib64", "/boot", "/proc", "/sys", "/dev", "/run", "/var/lib"};

// Brings the generated files, folder entries and services in line with the
// settings after a change. The commands that change settings receive it from
// above, as the dialogs receive the module action.
using ApplyStep = std::function<Status(const fsSettings&)>;

Result<fsSettings> loadFS();
// The same from another main file and share directory.
Result<fsSettings> loadFSFrom(const std::string& configFile, const std::string& shareDir);

// `value` when not empty, otherwise `defaultValue`.
std::string fallback(std::string_view value, std::string_view defaultValue);
// The share file of a share name.
std::string sharePath(std::string_view name);
// Whether a folder may be shared; reads the file system only.
Status checkSharePath(std::string_view path);
// Refuses a folder whose resolved form holds a system directory; `path` is
// the path as given, for the message.
Status checkNoSystemDirectoryBelow(std::string_view path, std::string_view resolved);
// The kernel's host name, or "" when it cannot be read.
std::string hostName();
// A key typed on the command line: "-" becomes "_", letters upper case.
std::string normaliseKey(std::string_view key);

}  // namespace brindle::fileserver
