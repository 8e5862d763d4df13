// What the module knows of each global setting and each share key: stored
// key, id as typed and offered, title, default, the values it may take and
// how it is changed. Loading, checking, the reports and the menus read these
// rows; a new setting is one row here (plus the line that generates it).
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "common/error.h"

namespace brindle::fileserver {

// How a global setting is changed.
enum class SettingKind {
  Typed,   // entered as text, accepted by `check`
  Choice,  // picked from `choices` (or accepted by `check` when there is one)
  Own,     // only through its own action ("set protocols")
};

struct GlobalSetting {
  std::string_view key;
  std::string_view id;  // empty: not offered by the settings menu
  std::string_view title;
  std::string_view defaultValue;
  std::string (*computedDefault)();  // a default that depends on the machine, or nullptr
  std::string_view defaultLabel;      // what the default stands for, offered with the current value
  std::string_view choices;           // "value\tlabel" lines offered by the menu
  SettingKind kind;
  // The stored form of a typed value, or its refusal; `typed` is the key as
  // given, for the message. nullptr: the values of `choices` only.
  Result<std::string> (*check)(const std::string& value, std::string_view typed);
};

// How a share value is checked.
enum class ShareKind {
  Path,        // given when the share is added, never set
  Text,        // any value a field file holds
  Choice,      // one of `allowed`
  Principals,  // existing users and "@group"s
  NfsClients,  // NFS client entries
  Checked,     // accepted by the row's `check`
};

struct ShareSetting {
  std::string_view key;
  std::string_view id;
  std::string_view defaultValue;  // stored in a new share when not empty
  std::string_view allowed;       // "|"-separated values of a choice
  ShareKind kind;
  // For `Checked` rows: nothing when the value may be stored, else why not.
  Status (*check)(std::string_view value) = nullptr;
  // Shown by the shares table as "<id>: <value>" when set to other than no.
  bool listed = false;
};

// The longest server name Samba takes as its NetBIOS name.
inline constexpr size_t kMaxServerName = 15;

// The refusal of a value that has no message of its own: "invalid value for
// <typed>".
Error invalidValue(std::string_view typed);

// The checks of typed global values.
Result<std::string> checkWorkgroup(const std::string& value, std::string_view typed);
Result<std::string> checkServerName(const std::string& value, std::string_view typed);
Result<std::string> checkAccess(const std::string& value, std::string_view typed);
// The check of a Time Machine size limit: empty, or a number with a unit.
Status checkBackupSize(std::string_view value);
// The host name up to its first dot, as long as a NetBIOS name may be.
std::string defaultServerName();

inline constexpr std::array<GlobalSetting, 8> kGlobalSettings = {{
    {"PROTOCOLS", "", "", "smb nfs", nullptr, "", "", SettingKind::Own, nullptr},
    {"WORKGROUP", "workgroup", "Workgroup (Samba)", "WORKGROUP", nullptr, "", "WORKGROUP\tthe Windows default",
     SettingKind::Typed, checkWorkgroup},
    {"SERVER_NAME", "server-name", "Server name", "", defaultServerName, "the host name", "", SettingKind::Typed,
     checkServerName},
    {"SMB_MIN", "smb-min", "Samba minimum", "SMB2", nullptr, "", "SMB2\tRecommended\nSMB3\tSMB 3 only",
     SettingKind::Choice, nullptr},
    {"NFS_VERSIONS", "nfs-versions", "NFS versions", "4", nullptr, "", "4\tNFSv4 only\n3,4\tNFSv3 and v4",
     SettingKind::Choice, nullptr},
    {"RECYCLE", "recycle", "Recycle bin", "yes", nullptr, "", "yes\tKeep deleted files\nno\tRemove files immediately",
     SettingKind::Choice, nullptr},
    {"ACCESS", "access", "Firewall access", "local", nullptr, "", "local\tLocal networks\nany\tAll networks",
     SettingKind::Choice, checkAccess},
    // Announces the server to the network browsers of Windows (WS-Discovery)
    // and of macOS and Linux (mDNS) while Samba serves.
    {"DISCOVERY", "discovery", "Network discovery", "yes", nullptr, "",
     "yes\tFound by Windows, macOS and Linux\nno\tNot announced", SettingKind::Choice, nullptr},
}};

inline constexpr std::array<ShareSetting, 14> kShareSettings = {{
    {"PATH", "path", "", "", ShareKind::Path},
    {"COMMENT", "comment", "", "", ShareKind::Text},
    {"SMB", "smb", "no", "yes|no", ShareKind::Choice},
    {"NFS", "nfs", "no", "yes|no", ShareKind::Choice},
    {"READ", "read", "", "", ShareKind::Principals},
    {"WRITE", "write", "", "", ShareKind::Principals},
    {"GUEST", "guest", "no", "no|read", ShareKind::Choice},
    {"BROWSEABLE", "browseable", "yes", "yes|no", ShareKind::Choice},
    {"NFS_CLIENTS", "nfs-clients", "", "", ShareKind::NfsClients},
    {"NFS_SQUASH", "nfs-squash", "root", "root|all|none", ShareKind::Choice},
    // Empty: the global recycle setting decides.
    {"RECYCLE", "recycle", "", "yes|no|", ShareKind::Choice},
    // Apple's SMB extensions; empty (as in a new share) counts as "no".
    {"MACOS", "macos", "", "yes|no|", ShareKind::Choice, nullptr, true},
    // A Time Machine backup disk (implies MACOS); empty counts as "no".
    {"TIMEMACHINE", "timemachine", "", "yes|no|", ShareKind::Choice, nullptr, true},
    // The size Time Machine may fill; empty: no limit.
    {"TIMEMACHINE_SIZE", "timemachine-size", "", "", ShareKind::Checked, checkBackupSize, true},
}};

// The stored keys of a table, in its order.
template <class Row, size_t N>
constexpr std::array<std::string_view, N> keysOf(const std::array<Row, N>& rows) {
  std::array<std::string_view, N> keys{};
  for (size_t i = 0; i < N; ++i) keys[i] = rows[i].key;
  return keys;
}

inline constexpr auto fsKeys = keysOf(kGlobalSettings);
inline constexpr auto shareKeys = keysOf(kShareSettings);

// The row of a stored key, or nullptr.
const GlobalSetting* findGlobalSetting(std::string_view key);
const ShareSetting* findShareSetting(std::string_view key);

// Whether `value` is one of the values offered by `choices` ("value\tlabel" lines).
bool isOffered(std::string_view choices, std::string_view value);
// Whether `value` is one of the "|"-separated `allowed` values.
bool isAllowedValue(std::string_view allowed, std::string_view value);
// The effective value of a global setting stored as `stored`.
std::string effectiveValue(const GlobalSetting& row, const std::string& stored);

}  // namespace brindle::fileserver
