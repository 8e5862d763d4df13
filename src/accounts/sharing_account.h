// The accounts user-add and group-add make: users marked by their comment,
// groups named with a prefix, and the common group every such user is in.
#pragma once

#include <string>
#include <string_view>

#include "accounts/listings.h"

namespace brindle::fileserver {

inline constexpr std::string_view kSharingComment = "Brindle file sharing user";
inline constexpr std::string_view kCommonGroup = "fileshare";
inline constexpr std::string_view kGroupPrefix = "share-";

// A passwd row of a user made by user-add.
bool isSharingUser(const Row& passwdRow);
// The common group, or a group whose name has the prefix.
bool isSharingGroupName(std::string_view name);
// The group that a name typed on the command line stands for: the common
// group or a name with the prefix as it is, any other name with the prefix.
std::string sharingGroup(std::string_view typed);
// The group group-add makes: the name with the prefix, given or not.
std::string newSharingGroup(std::string_view typed);

}  // namespace brindle::fileserver
