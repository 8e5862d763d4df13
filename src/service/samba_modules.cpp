/*
 * Reads from `smbd -b` where Samba loads its modules and which modules are built in, then checks
 * that each named VFS module is present, either built in or as a file.
 */
#include "service/samba_modules.h"

#include <sys/stat.h>

#include <algorithm>
#include <string_view>

#include "common/files.h"
#include "common/lines.h"
#include "common/process.h"
#include "common/utf8.h"

namespace brindle::fileserver {

namespace {

constexpr std::string_view kModulesKey = "MODULESDIR:";

}  // namespace

// A built-in module is listed with a vfs_ prefix, so recycle is matched as vfs_recycle; otherwise
// only a regular file at vfsPath counts.
bool SambaModules::hasVfs(const std::string& name) const {
  if (std::find(builtin.begin(), builtin.end(), "vfs_" + name) != builtin.end()) return true;
  struct stat st;
  return ::stat(vfsPath(name).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string SambaModules::vfsPath(const std::string& name) const { return joinPath(joinPath(dir, "vfs"), name + ".so"); }

Result<SambaModules> sambaModules() {
  RunOptions options;
  options.output = RunOptions::Output::Stdout;
  const RunResult run = runProgram({"smbd", "-b"}, options);
  if (!run.status) return fail(Error::wrap("smbd -b: ", run.status.error()));

  SambaModules out;
  // The built-in names sit on the line after "Builtin modules:", so a flag carries that header
  // over to the next line, and all of that line's fields are taken.
  bool builtinNext = false;
  for (const std::string& raw : splitLines(run.output)) {
    const std::string line = trimSpace(raw);
    if (builtinNext) {
      out.builtin = splitFields(line);
      builtinNext = false;
    } else if (line.starts_with(kModulesKey)) {
      out.dir = trimSpace(std::string_view(line).substr(kModulesKey.size()));
    } else if (line == "Builtin modules:") {
      builtinNext = true;
    }
  }
  // Without the module folder no file path could be checked, so its absence is an error.
  if (out.dir.empty()) return fail("smbd -b: no MODULESDIR in its output");
  return out;
}

Status checkRecycleModule() { return checkVfsModules({"recycle"}); }

// Runs smbd -b on every call and stops at the first missing module, naming the file it expected.
Status checkVfsModules(const std::vector<std::string>& names) {
  auto modules = sambaModules();
  if (!modules) return fail(modules.error());
  for (const std::string& name : names) {
    if (!modules->hasVfs(name)) {
      return fail("missing Samba " + name + " module " + modules->vfsPath(name) +
                  ": install the samba-vfs-modules package");
    }
  }
  return ok();
}

}  // namespace brindle::fileserver
