// Whether the NFS server is installed. It is optional (an SMB-only server
// goes without it); every NFS action needs it and names the package when it
// is missing.
#pragma once

#include <string_view>

#include "common/error.h"

namespace brindle::fileserver {

inline constexpr std::string_view kNfsServerPackage = "nfs-kernel-server";

// Its exportfs is a program in the search path.
bool hasNfsServer();
// Fails naming the package when the server is missing; `what` says what
// needs it ("NFS", "share data over NFS", ...).
Status needNfsServer(std::string_view what);

}  // namespace brindle::fileserver
