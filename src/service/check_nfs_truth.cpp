// What NFS serves beyond the generated files, in `check`: every export of a
// share's folder, of a folder around it or inside it, that the settings do
// not give (in the live table when the server runs, and in the files
// exportfs reads at its next start), and the versions and ports as nfsconf
// reads the whole of nfs.conf and nfs.conf.d.
#include "service/check_areas.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>

#include "common/files.h"
#include "common/process.h"
#include "generate/nfs.h"
#include "host/paths.h"
#include "service/exports_listing.h"
#include "service/folder_relation.h"
#include "service/nfs_conf_values.h"
#include "service/units.h"
#include "store/protocol_table.h"
#include "store/share_folder.h"

namespace brindle::fileserver {

namespace {

std::string resolved(const std::string& path) {
  char buf[PATH_MAX];
  return ::realpath(path.c_str(), buf) != nullptr ? std::string(buf) : path;
}

// The exports files other than the generated one, in the order exportfs
// reads them.
std::vector<std::string> exportsFiles() {
  std::vector<std::string> files{paths::kSystemExports};
  std::vector<std::string> more;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(paths::kExportsDir, ec)) {
    const std::string p = e.path().string();
    if (p.ends_with(".exports") && p != paths::kExports) more.push_back(p);
  }
  std::sort(more.begin(), more.end());
  files.insert(files.end(), more.begin(), more.end());
  return files;
}

std::string stdoutOf(const std::vector<std::string>& argv, Status* status = nullptr) {
  RunOptions options;
  options.output = RunOptions::Output::Stdout;
  RunResult r = runProgram(argv, options);
  if (status != nullptr) *status = r.status;
  return r.output;
}

void checkNfsConf(Findings& f, const std::string& daemonText) {
  Status status;
  const std::string dump = stdoutOf({"nfsconf", "--dump"}, &status);
  if (!status) {
    f.warned("nfs", "nfsconf --dump: " + status.error().message());
    return;
  }
  std::map<std::pair<std::string, std::string>, std::string> read;
  for (const NfsConfValue& v : parseNfsConf(dump)) read[{v.section, v.key}] = v.value;
  bool same = true;
  for (const NfsConfValue& want : parseNfsConf(daemonText)) {
    auto it = read.find({want.section, want.key});
    if (it != read.end() && isSameNfsConfValue(it->second, want.value)) continue;
    same = false;
    f.failed("nfs", "nfsconf: [" + want.section + "] " + want.key + " is " +
                        (it == read.end() ? "not set" : "\"" + it->second + "\"") + ", the settings give \"" +
                        want.value + "\" (nfs.conf and nfs.conf.d read together)");
  }
  if (same) f.passed("nfs", "nfsconf reads the versions and ports the settings give");
}

}  // namespace

void checkNfsTruth(Findings& f, const fsSettings& s) {
  auto texts = nfs(s);
  if (!texts) return;  // the NFS check names the failure

  struct Kept {
    std::string share;
    std::string folder;
  };
  std::vector<Kept> kept;
  for (const share& sh : s.shares) {
    if (auto folder = shareFolder(sh.value("PATH"))) kept.push_back({sh.name, *folder});
  }
  std::set<std::pair<std::string, std::string>> given;
  for (const ExportEntry& e : parseExports(texts->exports)) given.insert({resolved(e.path), e.client});

  size_t found = 0;
  // Every line of the other files is outside the settings, also one that
  // repeats a generated export (exportfs takes the options of whichever it
  // reads first); in the live table the generated exports are expected.
  auto compare = [&](const ExportEntry& e, const std::string& source, bool live) {
    const std::string path = resolved(e.path);
    if (live && given.contains({path, e.client})) return;
    for (const Kept& k : kept) {
      if (auto relation = folderRelation(k.folder, path)) {
        ++found;
        f.failed(shareSubject(k.share), source + " exports " + *relation + " to " + e.client + " (" + e.options +
                                            "), outside the settings");
      }
    }
  };
  for (const std::string& file : exportsFiles()) {
    auto text = readFile(file);
    if (!text) continue;
    for (const ExportEntry& e : parseExports(*text)) compare(e, file + " line " + std::to_string(e.line), false);
  }
  if (systemd(std::string(kNfs.unit), "is-active")) {
    for (const ExportEntry& e : parseExports(stdoutOf({"exportfs", "-s"}))) compare(e, "exportfs -s", true);
  }
  if (found == 0) f.passed("nfs", "no export of a share's folder, or around or inside it, beyond the settings");

  if (s.hasProtocol("nfs")) checkNfsConf(f, texts->daemon);
}

}  // namespace brindle::fileserver
