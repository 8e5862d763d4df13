// The apply pipeline and the service actions.
#pragma once

#include <string_view>

#include "common/error.h"
#include "generate/acls.h"
#include "store/settings.h"

namespace brindle::fileserver {

Status writeServiceFiles(const fsSettings& s);
// Walks only the share folders whose entries changed unless told otherwise.
Status apply(const fsSettings& s, AclPass pass = AclPass::changed);
// "start", "stop", "restart", "apply", "enable" or "disable".
Status service(const fsSettings& s, std::string_view action);

}  // namespace brindle::fileserver
