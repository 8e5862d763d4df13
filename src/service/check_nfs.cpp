// The NFS part of `check`: the generated files, exportfs's reading of the
// exports, and the live export table.
#include "service/check_areas.h"

#include <unistd.h>
#include <algorithm>
#include <map>

#include "common/lines.h"
#include "common/paths.h"
#include "common/process.h"
#include "common/utf8.h"
#include "generate/nfs.h"
#include "service/exports_probe.h"
#include "service/units.h"

namespace brindle::fileserver {

namespace {

std::string unescapeOctal(std::string_view s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\\' && i + 3 < s.size() && std::all_of(s.begin() + i + 1, s.begin() + i + 4, [](char c) {
          return c >= '0' && c <= '7';
        })) {
      out.push_back(static_cast<char>((s[i + 1] - '0') * 64 + (s[i + 2] - '0') * 8 + (s[i + 3] - '0')));
      i += 3;
    } else {
      out.push_back(s[i]);
    }
  }
  return out;
}

// (path, client) -> options, from `exportfs -s`.
std::map<std::pair<std::string, std::string>, std::vector<std::string>> exportTable(const std::string& listing) {
  std::map<std::pair<std::string, std::string>, std::vector<std::string>> table;
  for (const std::string& line : splitLines(listing)) {
    const std::vector<std::string> words = splitFields(line);
    if (words.size() < 2) continue;
    const std::string path = unescapeOctal(words[0]);
    for (size_t i = 1; i < words.size(); ++i) {
      const size_t open = words[i].find('(');
      const std::string client = words[i].substr(0, open);
      std::string options = open == std::string::npos ? "" : words[i].substr(open + 1);
      if (!options.empty() && options.back() == ')') options.pop_back();
      std::replace(options.begin(), options.end(), ',', ' ');
      table[{path, client}] = splitFields(options);
    }
  }
  return table;
}

std::vector<std::string> wantedOptions(const share& sh, const std::string& mode) {
  const std::string& squash = sh.value("NFS_SQUASH");
  std::vector<std::string> want{mode, "sync", "no_subtree_check"};
  if (squash == "all") {
    want.push_back("all_squash");
  } else {
    want.push_back(squash == "none" ? "no_root_squash" : "root_squash");
    want.push_back("no_all_squash");
  }
  return want;
}

}  // namespace

void checkNfs(Findings& f, const fsSettings& s) {
  auto texts = nfs(s);
  if (!texts) {
    f.failed("nfs", "the settings do not generate: " + texts.error().message());
    return;
  }
  checkFileContent(f, paths::kExports, texts->exports);
  checkFileContent(f, paths::kNfsConf, texts->daemon);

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

  if (!s.hasProtocol("nfs") || !systemd("nfs-server", "is-active")) {
    f.passed("nfs", "nfs-server is not running: no live exports to compare");
    return;
  }
  RunOptions options;
  options.output = RunOptions::Output::Stdout;
  const auto table = exportTable(runProgram({"exportfs", "-s"}, options).output);
  for (const share& sh : s.shares) {
    const std::vector<std::string> entries = splitFields(sh.value("NFS_CLIENTS"));
    if (sh.value("NFS") != "yes" || entries.empty()) continue;
    bool all = true;
    for (const std::string& entry : entries) {
      auto client = nfsClient(entry);
      if (!client) continue;  // the generation above already failed on it
      auto it = table.find({sh.value("PATH"), client->client});
      if (it == table.end()) {
        all = false;
        f.failed(shareSubject(sh.name), "exportfs -s does not export " + sh.value("PATH") + " to " + client->client);
        continue;
      }
      std::vector<std::string> missing;
      for (const std::string& o : wantedOptions(sh, client->mode)) {
        if (std::find(it->second.begin(), it->second.end(), o) == it->second.end()) missing.push_back(o);
      }
      if (!missing.empty()) {
        all = false;
        f.failed(shareSubject(sh.name), "exportfs -s exports to " + client->client + " without " + joinWords(missing, ","));
      }
    }
    if (all) f.passed(shareSubject(sh.name), "exportfs -s exports it to every client with its options");
  }
}

}  // namespace brindle::fileserver
