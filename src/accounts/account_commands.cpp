#include "accounts/account_commands.h"

Status changeAccount(fsSettings&, std::string_view, const std::vector<std::string>&) { return fail("not implemented: accounts"); }
Status removePrincipal(fsSettings&, std::string_view) { return fail("not implemented: removePrincipal"); }
