// The protocols the module serves, and for each the systemd unit that serves
// it, the ports the firewall opens and the options every export carries: the
// one table that the generated files, the service steps and the reports read.
#pragma once

#include <array>
#include <string_view>

#include "store/settings.h"

namespace brindle::fileserver {

struct Protocol {
  std::string_view word;      // in PROTOCOLS and "toggles protocols"
  std::string_view label;     // for people
  std::string_view unit;      // the systemd unit that serves it
  std::string_view port;      // its TCP port
  std::string_view ruleName;  // the last column of its firewall rows
};

inline constexpr Protocol kSamba{"smb", "Samba", "smbd", "445", "samba"};
inline constexpr Protocol kNfs{"nfs", "NFS", "nfs-server", "2049", "nfs"};
// Samba first: the order of units, rules and reports, whatever the stored order.
inline constexpr std::array<Protocol, 2> kProtocols{kSamba, kNfs};

// Units stopped and disabled with the served ones but never started: Samba's
// NetBIOS name server, which the module does not use.
inline constexpr std::array<std::string_view, 1> kCompanionUnits{"nmbd"};

// The fixed ports of NFS version 3's side daemons, written to nfs.conf.
inline constexpr std::string_view kMountdPort = "20048";
inline constexpr std::string_view kStatdPort = "32765";
inline constexpr std::string_view kStatdOutgoingPort = "32766";
inline constexpr std::string_view kLockdPort = "32768";
// What the firewall opens for NFS version 3 (any transport): rpcbind, mountd,
// and statd's and lockd's ports as one range.
inline constexpr std::array<std::string_view, 3> kNfs3FirewallPorts{"111", kMountdPort, "32765:32768"};

// The options every export carries besides its mode and squash option.
inline constexpr std::array<std::string_view, 2> kExportOptions{"sync", "no_subtree_check"};

// Whether the settings serve NFS version 3 besides 4 (NFS_VERSIONS "3,4").
bool hasNfs3(const fsSettings& s);

// The protocol of a word, or nullptr.
const Protocol* findProtocol(std::string_view word);

// The squash option of a share's NFS_SQUASH value ("all", "none", or the
// default "root").
std::string_view squashOption(std::string_view squash);

}  // namespace brindle::fileserver
