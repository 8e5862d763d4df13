// Runs exportfs on an exports text without touching the server: inside a
// private mount namespace, with its own state folder, only this text as
// exports and no /proc (so no kernel cache is flushed), then returns to the
// process's own namespace.
#pragma once

#include <string>

#include "common/error.h"

namespace brindle::fileserver {

struct ExportsProbe {
  Status parsed;         // exportfs -ra's failure, if any
  std::string messages;  // what exportfs -ra printed (warnings)
  std::string listing;   // exportfs -s of the result
};

Result<ExportsProbe> probeExports(const std::string& text);

}  // namespace brindle::fileserver
