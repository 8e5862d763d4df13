#include "service/samba_modules.h"

#include <sys/stat.h>

#include <string_view>

#include "common/files.h"
#include "common/process.h"
#include "common/utf8.h"

namespace {

constexpr std::string_view kModulesKey = "MODULESDIR:";

// The module folder from smbd's build options.
Result<std::string> modulesDir() {
  RunOptions options;
  options.output = RunOptions::Output::Stdout;
  const RunResult run = runProgram({"smbd", "-b"}, options);
  if (!run.status) return fail(Error::wrap("smbd -b: ", run.status.error()));
  std::string_view rest = run.output;
  while (!rest.empty()) {
    const size_t nl = rest.find('\n');
    const std::string line = trimSpace(rest.substr(0, nl));
    if (line.starts_with(kModulesKey)) {
      const std::string dir = trimSpace(std::string_view(line).substr(kModulesKey.size()));
      if (!dir.empty()) return dir;
    }
    if (nl == std::string_view::npos) break;
    rest.remove_prefix(nl + 1);
  }
  return fail("smbd -b: no MODULESDIR in its output");
}

}  // namespace

Status checkRecycleModule() {
  auto dir = modulesDir();
  if (!dir) return fail(dir.error());
  const std::string module = joinPath(*dir, "vfs/recycle.so");
  struct stat st;
  if (::stat(module.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return ok();
  return fail("missing Samba recycle module " + module + ": install the samba-vfs-modules package");
}
