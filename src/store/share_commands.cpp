#include "store/share_commands.h"

Status changeShare(fsSettings&, std::string_view, const std::vector<std::string>&) { return fail("not implemented: share"); }
void listShares(const fsSettings&) {}
