// Reading a new Samba password and storing it with smbpasswd.
#pragma once

#include <string>

#include "common/error.h"

Result<std::string> password();
Status smbPassword(const std::string& user, const std::string& value, bool add);
