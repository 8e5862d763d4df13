// The settings model: global settings, enabled protocols and shares, loaded
// fresh from the field files for every action.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "common/error.h"
#include "store/field_file.h"

struct share {
  std::string name;
  Values values;

  // The stored value of a key, or "" when absent.
  const std::string& value(std::string_view key) const;
};

struct fsSettings {
  Values values;                        // the main configuration file as read
  std::vector<std::string> protocols;   // "smb" / "nfs", in stored order
  std::vector<share> shares;            // by share file name, byte order

  // The effective value of a global setting, defaults applied.
  std::string setting(std::string_view key) const;
  bool hasProtocol(std::string_view protocol) const;
  // The share of that name, or nullptr.
  share* findShare(std::string_view name);
  const share* findShare(std::string_view name) const;
};

struct fsOption {
  std::string_view id;
  std::string_view title;
  std::string_view key;
  std::string_view choices;  // "value\tlabel" lines, or empty
};

inline constexpr std::array<std::string_view, 7> fsKeys = {
    "PROTOCOLS", "WORKGROUP", "SERVER_NAME", "SMB_MIN", "NFS_VERSIONS", "RECYCLE", "ACCESS"};

inline constexpr std::array<std::string_view, 11> shareKeys = {
    "PATH", "COMMENT", "SMB", "NFS", "READ", "WRITE", "GUEST", "BROWSEABLE", "NFS_CLIENTS", "NFS_SQUASH", "RECYCLE"};

inline constexpr std::array<fsOption, 6> fsOptions = {{
    {"workgroup", "Workgroup (Samba)", "WORKGROUP", "WORKGROUP\tthe Windows default"},
    {"server-name", "Server name", "SERVER_NAME", ""},
    {"smb-min", "Samba minimum", "SMB_MIN", "SMB2\tRecommended\nSMB3\tSMB 3 only"},
    {"nfs-versions", "NFS versions", "NFS_VERSIONS", "4\tNFSv4 only\n3,4\tNFSv3 and v4"},
    {"recycle", "Recycle bin", "RECYCLE", "yes\tKeep deleted files\nno\tRemove files immediately"},
    {"access", "Firewall access", "ACCESS", "local\tLocal networks\nany\tAll networks"},
}};

// The longest server name Samba takes as its NetBIOS name.
inline constexpr size_t kMaxServerName = 15;

// System directories that may neither be shared nor hold a shared folder.
inline constexpr std::array<std::string_view, 12> systemDirectories = {
    "/etc", "/usr", "/bin", "/sbin", "/lib", "/lib64", "/boot", "/proc", "/sys", "/dev", "/run", "/var/lib"};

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
