/*
 * withIncludes returns the content it is given unchanged; updateIncludes returns a failure status.
 */
#include "generate/includes.h"

std::string withIncludes(std::string_view content, std::string_view, std::string_view) { return std::string(content); }
Status updateIncludes(const std::string&, const std::string&, const std::string&) { return fail("not implemented: updateIncludes"); }
