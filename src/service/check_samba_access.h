// The parts of the Samba check that look past the generated files: every
// access parameter of a kept share as Samba reads it, a share section
// written twice, a redirected configuration, and other Samba shares on a
// kept share's folder.
#pragma once

#include <string>

#include "service/findings.h"
#include "service/samba_view.h"
#include "store/settings.h"

namespace brindle::fileserver {

// One fail per access parameter whose value for the share differs; true
// when all agree.
bool compareAccessParameters(Findings& f, const std::string& shareName, const SambaView& expected,
                             const SambaView& actual);

// Repeated sections and `config file` (read from the files themselves),
// and Samba shares and user shares outside the settings on a kept folder.
void checkSambaSurroundings(Findings& f, const fsSettings& s, const SambaView& actual);

}  // namespace brindle::fileserver
