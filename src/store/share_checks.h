// Checks that keep what Samba reads equal to what is stored: share paths that
// Samba's parser would trim, squeeze, join or expand, and share names that
// Samba would take for one section or for one of its special sections.
#pragma once

#include <string_view>

#include "common/error.h"
#include "store/settings.h"

namespace brindle::fileserver {

// Refuses a path that Samba would read as another folder.
Status checkPathText(std::string_view path);

// "global", "homes" and "printers" in any letter case.
bool isReservedShareName(std::string_view name);

// A name that a new share (or `self`, when it comes to be served) may carry:
// not reserved, and no other share of the same name ignoring letter case.
Status checkShareNameFree(const fsSettings& s, std::string_view name, const share* self = nullptr);

// The same over the shares served by Samba, for files that already collide.
Status checkSambaNames(const fsSettings& s);

}  // namespace brindle::fileserver
