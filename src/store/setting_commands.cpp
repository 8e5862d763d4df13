#include "store/setting_commands.h"

Status changeSetting(fsSettings&, const std::vector<std::string>&) { return fail("not implemented: setting"); }
Status setProtocols(fsSettings&, const std::vector<std::string>&) { return fail("not implemented: set protocols"); }
