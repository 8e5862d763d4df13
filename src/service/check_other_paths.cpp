// Every other path to data in `check`: the shares Samba serves and the
// exports NFS serves (or will serve when it starts) that the settings do not
// keep. Each is a warning: the settings do not govern who reaches it.
#include "service/check_areas.h"

#include <dirent.h>

#include <algorithm>
#include <map>

#include "common/files.h"
#include "common/process.h"
#include "generate/nfs.h"
#include "host/paths.h"
#include "service/exports_listing.h"
#include "service/foreign_shares.h"
#include "service/samba_view.h"
#include "service/units.h"
#include "store/protocol_table.h"

namespace brindle::fileserver {

namespace {

// The export files exportfs reads besides the module's own, in name order.
std::vector<std::string> otherExportFiles() {
  std::vector<std::string> files{paths::kSystemExports};
  std::vector<std::string> inDir;
  if (DIR* dir = ::opendir(paths::kExportsDir)) {
    while (const dirent* e = ::readdir(dir)) {
      const std::string name = e->d_name;
      const std::string path = joinPath(paths::kExportsDir, name);
      if (name.ends_with(".exports") && path != paths::kExports) inDir.push_back(path);
    }
    ::closedir(dir);
  }
  std::sort(inDir.begin(), inDir.end());
  files.insert(files.end(), inDir.begin(), inDir.end());
  return files;
}

void checkOtherExports(Findings& f, const fsSettings& s) {
  using Key = std::pair<std::string, std::string>;
  std::vector<Key> own;
  if (auto texts = nfs(s)) {
    for (const ExportEntry& e : parseExports(texts->exports)) own.emplace_back(e.path, e.client);
  }
  std::vector<Key> order;
  std::map<Key, std::pair<std::string, std::string>> found;  // -> options, sources
  auto add = [&](const ExportEntry& e, const std::string& source) {
    const Key key{e.path, e.client};
    if (std::find(own.begin(), own.end(), key) != own.end()) return;
    auto [it, isNew] = found.try_emplace(key, e.options, source);
    if (isNew) {
      order.push_back(key);
    } else {
      it->second.second += ", " + source;
    }
  };
  for (const std::string& file : otherExportFiles()) {
    if (auto text = readFile(file)) {
      for (const ExportEntry& e : parseExports(*text)) add(e, "from " + file);
    }
  }
  if (systemd(std::string(kNfs.unit), "is-active")) {
    RunOptions options;
    options.output = RunOptions::Output::Stdout;
    const RunResult listing = runProgram({"exportfs", "-s"}, options);
    if (listing.status) {
      for (const ExportEntry& e : parseExports(listing.output)) add(e, "served now (exportfs -s)");
    }
  }
  for (const Key& key : order) {
    const auto& [options, sources] = found.at(key);
    f.warned("nfs export " + key.first, "to " + key.second + (options.empty() ? "" : " (" + options + ")") + " " +
                                            sources + ", outside the settings");
  }
}

}  // namespace

void checkOtherPaths(Findings& f, const fsSettings& s) {
  // testparm failing is reported by the Samba area.
  if (auto view = sambaView(paths::kSmbConf)) {
    for (const ForeignShare& sh : foreignShares(*view, s)) f.warned("samba share " + sh.name, sh.text);
  }
  checkOtherExports(f, s);
}

}  // namespace brindle::fileserver
