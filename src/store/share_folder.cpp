/*
 * Finds the folder a share path leads to. stat rejects a missing path or a non-folder, each with
 * its own message. realpath then resolves links, and the result pairs the resolved path with the
 * device and inode that stat reported. shareFolder keeps only the path and passes any failure
 * through.
 */
#include "store/share_folder.h"

#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace brindle::fileserver {

Result<ServedFolder> servedFolder(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) {
    if (errno == ENOENT) return fail("folder " + path + " does not exist");
    return fail(systemError("stat " + path, errno));
  }
  if (!S_ISDIR(st.st_mode)) return fail(path + " is not a folder");
  char buf[PATH_MAX];
  // stat follows symbolic links, so the device and inode describe the target folder, whose
  // resolved path realpath writes here.
  if (::realpath(path.c_str(), buf) == nullptr) return fail(systemError("resolve " + path, errno));
  return ServedFolder{buf, st.st_dev, st.st_ino};
}

Result<std::string> shareFolder(const std::string& path) {
  auto folder = servedFolder(path);
  if (!folder) return fail(folder.error());
  return std::move(folder->path);
}

}  // namespace brindle::fileserver
