#include "generate/acls.h"

Status applyACLs(const fsSettings&) { return fail("not implemented: applyACLs"); }
