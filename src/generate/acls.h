// POSIX ACLs of every share folder, set with setfacl.
#pragma once

#include "common/error.h"
#include "store/settings.h"

Status applyACLs(const fsSettings& s);
