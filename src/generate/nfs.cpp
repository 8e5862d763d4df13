#include "generate/nfs.h"

Result<NfsTexts> nfs(const fsSettings&) { return fail("not implemented: nfs"); }
Result<NfsClientEntry> nfsClient(std::string_view) { return fail("not implemented: nfsClient"); }
