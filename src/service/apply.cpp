#include "service/apply.h"

Status writeServiceFiles(const fsSettings&) { return fail("not implemented: writeServiceFiles"); }
Status apply(const fsSettings&) { return fail("not implemented: apply"); }
Status service(const fsSettings&, std::string_view) { return fail("not implemented: service"); }
