/*
 * Recognises and names the accounts that user-add and group-add make: users by an exact comment
 * field, groups by the common name or the prefix.
 */
#include "accounts/sharing_account.h"

namespace brindle::fileserver {

// The comment is field 4 of a passwd row, and extra text after it fails the match.
bool isSharingUser(const Row& passwdRow) { return passwdRow.size() > 4 && passwdRow[4] == kSharingComment; }

bool isSharingGroupName(std::string_view name) { return name == kCommonGroup || name.starts_with(kGroupPrefix); }

std::string sharingGroup(std::string_view typed) {
  if (isSharingGroupName(typed)) return std::string(typed);
  return std::string(kGroupPrefix) + std::string(typed);
}

// Unlike sharingGroup, this prefixes the common group name too, so "fileshare" becomes
// "share-fileshare".
std::string newSharingGroup(std::string_view typed) {
  if (typed.starts_with(kGroupPrefix)) return std::string(typed);
  return std::string(kGroupPrefix) + std::string(typed);
}

}  // namespace brindle::fileserver
