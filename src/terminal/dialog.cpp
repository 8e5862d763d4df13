/*
 * Fails for every dialog name with a not-implemented error.
 */
#include "terminal/dialog.h"

Status dialog(const fsSettings&, std::string_view, const ModuleAction&) { return fail("not implemented: dialog"); }
