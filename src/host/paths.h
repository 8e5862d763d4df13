// The fixed system paths of the module.
#pragma once

namespace brindle::fileserver {

namespace paths {

inline constexpr const char* kConfigFile = "/etc/brindle/fileserver.conf";
inline constexpr const char* kShareDir = "/etc/brindle/fileserver.d";
inline constexpr const char* kLockDir = "/run/brindle";
inline constexpr const char* kLockFile = "/run/brindle/fileserver.lock";
// The units the module started (see service/started_units).
inline constexpr const char* kStartedUnits = "/run/brindle/fileserver-started";

inline constexpr const char* kSmbConf = "/etc/samba/smb.conf";
inline constexpr const char* kSambaGlobal = "/etc/samba/brindle-global.conf";
inline constexpr const char* kSambaShares = "/etc/samba/brindle-shares.conf";
inline constexpr const char* kExports = "/etc/exports.d/brindle.exports";
inline constexpr const char* kNfsConf = "/etc/nfs.conf.d/90-brindle.conf";
// The files exportfs reads besides the generated one: the main file, then
// every *.exports file of the folder.
inline constexpr const char* kSystemExports = "/etc/exports";
inline constexpr const char* kExportsDir = "/etc/exports.d";
inline constexpr const char* kFirewallRules = "/etc/brindle/firewall.d/fileserver.rules";

// What each share's last permission pass was made from (see generate/acls).
inline constexpr const char* kAclRecords = "/var/lib/brindle/fileserver-acls";

// The discovery daemons, whose packages the module only recommends.
inline constexpr const char* kWsdd = "/usr/sbin/wsdd";
inline constexpr const char* kAvahiDaemon = "/usr/sbin/avahi-daemon";

inline constexpr const char* kDefaultLibDir = "/usr/lib/brindle";
inline constexpr const char* kFirewallModule = "modules/firewall/module";
inline constexpr const char* kBannerConf = "/etc/brindle/banner/settings.conf";

}  // namespace paths

}  // namespace brindle::fileserver
