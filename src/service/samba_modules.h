// Samba loads its VFS modules from a folder of its own; a share that names a
// module Samba cannot find is refused by smbd although testparm accepts it.
#pragma once

#include "common/error.h"

// Fails, naming the module file and its Debian package, when Samba's recycle
// module is not installed in the folder that `smbd -b` reports.
Status checkRecycleModule();
