#include "accounts/password.h"

Result<std::string> password() { return fail("not implemented: password"); }
Status smbPassword(const std::string&, const std::string&, bool) { return fail("not implemented: smbPassword"); }
