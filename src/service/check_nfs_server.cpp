// The NFS server in `check` when it is not installed: a failure when the
// settings switch NFS on, else only a note.
#include "service/check_areas.h"

#include <string>

#include "host/nfs_server.h"

namespace brindle::fileserver {

void checkNfsServerMissing(Findings& f, const fsSettings& s) {
  const std::string missing = "the NFS server is not installed (package " + std::string(kNfsServerPackage) + ")";
  if (s.hasProtocol("nfs")) {
    f.failed("nfs", "NFS is on (set protocols), but " + missing);
    return;
  }
  f.passed("nfs", "NFS is off; " + missing);
}

}  // namespace brindle::fileserver
