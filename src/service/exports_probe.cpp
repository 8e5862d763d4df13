#include "service/exports_probe.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "common/atomic_write.h"
#include "common/files.h"
#include "common/paths.h"
#include "common/process.h"
#include "common/utf8.h"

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

  const int self = ::open("/proc/self/ns/mnt", O_RDONLY | O_CLOEXEC);
  if (self < 0) return fail(systemError("open /proc/self/ns/mnt", errno));
  if (::unshare(CLONE_NEWNS) != 0) {
    const int err = errno;
    ::close(self);
    return fail(systemError("private mount namespace", err));
  }
  Result<ExportsProbe> result = probeInside(text);
  // Back to the namespace the process started in; the private one, with
  // every mount made in it, goes away.
  const bool back = ::setns(self, CLONE_NEWNS) == 0;
  const int err = errno;
  ::close(self);
  if (!back) return fail(systemError("return to the mount namespace", err));
  return result;
}
