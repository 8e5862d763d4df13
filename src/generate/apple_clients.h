// Apple's SMB extensions (Samba's fruit module) for shares that macOS
// clients use, and Time Machine backup disks. The parameters follow the
// example of vfs_fruit(8): catia maps the characters macOS encodes, fruit
// speaks Apple's extensions, streams_xattr keeps the named streams.
#pragma once

#include <string_view>

#include "store/settings.h"

namespace brindle::fileserver {

struct SambaParameter {
  std::string_view name;
  std::string_view value;
};

// The modules that come before any other module of the share.
inline constexpr std::string_view kAppleModules = "catia fruit streams_xattr";

// Written in every share with Apple's extensions.
inline constexpr SambaParameter kAppleShareParameters[] = {
    {"fruit:resource", "file"},
    {"fruit:metadata", "netatalk"},
    {"fruit:encoding", "native"},
};

// Options fruit reads only from [global], the same for every share; written
// there when any served share uses the extensions. macOS clients may not
// change a file's mode through NFS ACEs: the folder entries of the settings
// decide every right.
inline constexpr SambaParameter kAppleGlobalParameters[] = {
    {"fruit:aapl", "yes"},
    {"fruit:nfs_aces", "no"},
};

inline constexpr std::string_view kTimeMachine = "fruit:time machine";
inline constexpr std::string_view kTimeMachineSize = "fruit:time machine max size";

// The Samba parameters of a share that these keys decide, as `check`
// compares them.
inline constexpr std::string_view kAppleCheckedParameters[] = {
    "vfs objects", "fruit:resource", "fruit:metadata", "fruit:encoding", kTimeMachine, kTimeMachineSize,
};

// A Time Machine share: TIMEMACHINE is exactly "yes".
bool isTimeMachine(const share& sh);
// Apple's extensions: MACOS is exactly "yes", or a Time Machine share.
bool hasAppleExtensions(const share& sh);

}  // namespace brindle::fileserver
