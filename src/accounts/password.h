// Reading a new Samba password and storing it with smbpasswd.
#pragma once

#include <string>

#include "common/error.h"

namespace brindle::fileserver {

Result<std::string> password();
Status smbPassword(const std::string& user, const std::string& value, bool add);

// The steps of password(), for tests.
// Reads up to and including the next "\n" (or to the end of input), never
// further.
std::string readInputLine(int fd);
// Removes every trailing "\r" and "\n".
std::string trimLineEnd(std::string line);
// The two entries must match and hold at least 8 code points; the password
// must be UTF-8 text without control characters (tabs allowed) and at most
// 254 bytes, so that smbpasswd stores exactly what was typed.
Result<std::string> checkPassword(const std::string& first, const std::string& second);

}  // namespace brindle::fileserver
