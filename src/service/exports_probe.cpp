#include "service/exports_probe.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "common/atomic_write.h"
#include "common/fd.h"
#include "common/files.h"
#include "common/process.h"
#include "common/utf8.h"
#include "host/paths.h"

namespace brindle::fileserver {

namespace {

constexpr const char* kNfsState = "/var/lib/nfs";
constexpr const char* kMainExports = "/etc/exports";

Status mountOver(const char* source, const std::string& target, const char* type, unsigned long flags) {
  if (::mount(source, target.c_str(), type, flags, nullptr) != 0) return fail(systemError("mount " + target, errno));
  return ok();
}

bool isDir(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Everything mounted here lives in the private namespace only.
Result<ExportsProbe> probeInside(const std::string& text) {
  if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return fail(systemError("mount /", errno));
  const std::string exportsDir = dirName(paths::kExports);
  if (auto s = mountOver("brindle", kNfsState, "tmpfs", 0); !s) return fail(s.error());
  if (auto s = mountOver("brindle", exportsDir, "tmpfs", 0); !s) return fail(s.error());
  struct stat st;
  if (::stat(kMainExports, &st) == 0) {
    if (auto s = mountOver("/dev/null", kMainExports, nullptr, MS_BIND); !s) return fail(s.error());
  }
  if (auto s = mountOver("brindle", "/proc", "tmpfs", 0); !s) return fail(s.error());
  if (auto s = writeFileAtomic(paths::kExports, text, 0644, ".brindle"); !s) return fail(s.error());

  ExportsProbe probe;
  RunOptions combined;
  combined.output = RunOptions::Output::Combined;
  const RunResult run = runProgram({"exportfs", "-ra"}, combined);
  probe.messages = trimSpace(run.output);
  if (!run.status) probe.parsed = fail(Error::wrap("exportfs: ", run.status.error(), ": " + probe.messages));
  RunOptions out;
  out.output = RunOptions::Output::Stdout;
  probe.listing = runProgram({"exportfs", "-s"}, out).output;
  return probe;
}

}  // namespace

Result<ExportsProbe> probeExports(const std::string& text) {
  const std::string exportsDir = dirName(paths::kExports);
  if (!isDir(kNfsState)) return fail("no NFS state folder " + std::string(kNfsState));
  if (!isDir(exportsDir)) return fail("no folder " + exportsDir);

  // Entering a mount namespace resets the root and the working folder to
  // the namespace's own: under a chroot that is another system's "/". Both
  // are kept open to go back to them after the probe.
  Fd self(::open("/proc/self/ns/mnt", O_RDONLY | O_CLOEXEC));
  if (!self) return fail(systemError("open /proc/self/ns/mnt", errno));
  Fd root(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!root) return fail(systemError("open /", errno));
  Fd cwd(::open(".", O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (::unshare(CLONE_NEWNS) != 0) return fail(systemError("private mount namespace", errno));
  Result<ExportsProbe> result = probeInside(text);
  // Back to the namespace the process started in; the private one, with
  // every mount made in it, goes away.
  if (::setns(self.get(), CLONE_NEWNS) != 0) return fail(systemError("return to the mount namespace", errno));
  if (::fchdir(root.get()) != 0 || ::chroot(".") != 0) return fail(systemError("return to the root folder", errno));
  // A working folder that cannot be opened (removed, or closed to root by a
  // network file system) leaves the process at its root.
  if (cwd && ::fchdir(cwd.get()) != 0) return fail(systemError("return to the working folder", errno));
  return result;
}

}  // namespace brindle::fileserver
