// The name patterns, each matched against the whole text with ASCII classes.
#pragma once

#include <string_view>

namespace brindle::fileserver {

bool localName(std::string_view s);      // ^[a-z_][a-z0-9_-]{0,31}$
bool groupName(std::string_view s);      // ^[a-z_][a-z0-9_-]{0,25}$
bool shareName(std::string_view s);      // ^[A-Za-z0-9][A-Za-z0-9_.-]{0,30}$
bool netBIOS(std::string_view s);    // ^[A-Za-z0-9_-]{1,15}$
bool principalName(std::string_view s);    // ^[A-Za-z0-9_][A-Za-z0-9_.-]*[$]?$
bool nfsClientName(std::string_view s);  // ^[A-Za-z0-9*][A-Za-z0-9.*-]*$
bool serverName(std::string_view s);     // ^[A-Za-z0-9-]{1,15}$

// Digits only: getent and setfacl read such a word as a uid or gid, Samba as
// a name, so it never stands for a user or group.
bool isNumericId(std::string_view s);      // ^[0-9]+$

// A word of a share's READ or WRITE list: after one leading "@" a
// principalName that is not a numeric id, which setfacl would take as an id
// and Samba as a name.
bool isValidPrincipal(std::string_view word);

}  // namespace brindle::fileserver
