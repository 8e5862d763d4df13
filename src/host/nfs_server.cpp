/*
 * Checks for an executable exportfs in the search path, and builds the error that names the
 * package when it is absent.
 */
#include "host/nfs_server.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "common/utf8.h"

namespace brindle::fileserver {

bool hasNfsServer() {
  const char* path = std::getenv("PATH");
  std::string dirs = path != nullptr ? path : "/usr/sbin:/usr/bin:/sbin:/bin";
  // The colons become spaces so that splitFields yields one directory per field.
  std::replace(dirs.begin(), dirs.end(), ':', ' ');
  for (const std::string& dir : splitFields(dirs)) {
    struct stat st;
    const std::string program = dir + "/exportfs";
    // stat follows links, so a linked exportfs counts; any one execute bit is enough.
    if (::stat(program.c_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 0111) != 0) return true;
  }
  return false;
}

Status needNfsServer(std::string_view what) {
  if (hasNfsServer()) return ok();
  return fail(std::string(what) + " needs the NFS server: install the package " + std::string(kNfsServerPackage) +
              " (no exportfs found)");
}

}  // namespace brindle::fileserver
