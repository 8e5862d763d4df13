// What a share's READ, WRITE and GUEST values give in ACL entries: the one
// source for setting the entries and for checking them.
#pragma once

#include <string_view>
#include <vector>

#include "common/error.h"
#include "host/principal.h"
#include "store/settings.h"

namespace brindle::fileserver {

// The share keys that name principals, in the order their entries are set:
// READ first, then WRITE, so a principal named in both ends up with the WRITE
// permissions.
struct AccessList {
  std::string_view key;
  bool write = false;
};
inline constexpr AccessList kAccessLists[] = {{"READ", false}, {"WRITE", true}};

struct AclGrant {
  Principal principal;
  bool write = false;  // from the WRITE list
};

// The named entries of the share in the order they are set; fails with
// "invalid principal %q" for a word that is no acceptable name.
Result<std::vector<AclGrant>> aclGrants(const share& sh);
// Whether everybody else may read the share.
bool hasGuestRead(const share& sh);

// The permission bits (read 4, write 2, execute 1) of a named entry and of
// the "everybody else" entry. `exec` says whether x is given: on folders
// (where it is search), and on files that stay executable for somebody.
unsigned grantPerms(bool write, bool exec);
unsigned otherPerms(bool guest, bool exec);

}  // namespace brindle::fileserver
