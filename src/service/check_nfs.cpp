// The NFS part of `check`: the generated files, exportfs's reading of the
// exports, and the live export table.
#include "service/check_areas.h"

#include <unistd.h>
#include <algorithm>
#include <map>

#include "common/lines.h"
#include "common/process.h"
#include "common/utf8.h"
#include "generate/nfs.h"
#include "host/paths.h"
#include "service/export_table.h"
#include "service/exports_probe.h"
#include "service/units.h"
#include "store/protocol_table.h"

namespace brindle::fileserver {

void checkNfs(Findings& f, const fsSettings& s) {
  auto texts = nfs(s);
  if (!texts) {
    f.failed("nfs", "the settings do not generate: " + texts.error().message());
    return;
  }
  checkFileContent(f, paths::kExports, texts->exports);
  checkFileContent(f, paths::kNfsConf, texts->daemon);

  // The exportfs test runs only as root and only when the probe itself ran. A probe that cannot
  // run is a warning, while exports it rejects are a failure.
  if (::geteuid() != 0) {
    f.warned("nfs", "exportfs test of the exports skipped: needs root");
  } else if (auto probe = probeExports(texts->exports); !probe) {
    f.warned("nfs", "exportfs test of the exports skipped: " + probe.error().message());
  } else if (!probe->parsed) {
    f.failed("nfs", "exportfs refuses the generated exports: " + probe->parsed.error().message());
  } else if (!probe->messages.empty()) {
    f.warned("nfs", "exportfs accepts the generated exports with remarks: " + probe->messages);
  } else {
    f.passed("nfs", "exportfs accepts the generated exports");
  }

  // Live exports are compared only when the settings switch NFS on and its unit is active.
  // Otherwise there is no table to check, and that counts as a pass.
  if (!s.hasProtocol(kNfs.word) || !systemd(std::string(kNfs.unit), "is-active")) {
    f.passed("nfs", "nfs-server is not running: no live exports to compare");
    return;
  }
  RunOptions options;
  options.output = RunOptions::Output::Stdout;
  // The table is keyed by exported path and client and holds each export's options.
  const auto table = exportTable(runProgram({"exportfs", "-s"}, options).output);
  for (const share& sh : s.shares) {
    const std::vector<std::string> entries = splitFields(sh.value("NFS_CLIENTS"));
    // Shares that are not NFS shares, or that name no clients, have no live export to look for.
    if (!sh.isNfsShare() || entries.empty()) continue;
    bool all = true;
    for (const std::string& entry : entries) {
      auto client = nfsClient(entry);
      if (!client) continue;  // the generation above already failed on it
      // The lookup uses PATH as written in the settings. A client entry that nfsClient cannot
      // parse is skipped without clearing `all`.
      auto it = table.find({sh.value("PATH"), client->client});
      if (it == table.end()) {
        all = false;
        f.failed(shareSubject(sh.name), "exportfs -s does not export " + sh.value("PATH") + " to " + client->client);
        continue;
      }
      std::vector<std::string> missing;
      // Options are matched as whole strings. Only wanted options that are missing are reported;
      // extra options in the table are not.
      for (const std::string& o : wantedExportOptions(sh, client->mode)) {
        if (std::find(it->second.begin(), it->second.end(), o) == it->second.end()) missing.push_back(o);
      }
      if (!missing.empty()) {
        all = false;
        f.failed(shareSubject(sh.name), "exportfs -s exports to " + client->client + " without " + joinWords(missing, ","));
      }
    }
    // The pass line is written only when every parsed client was found with every wanted option.
    if (all) f.passed(shareSubject(sh.name), "exportfs -s exports it to every client with its options");
  }
}

}  // namespace brindle::fileserver
