#include "generate/samba.h"

Result<SambaTexts> samba(const fsSettings&) { return fail("not implemented: samba"); }
