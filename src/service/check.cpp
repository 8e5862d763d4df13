#include "service/check.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>

#include "accounts/listings.h"
#include "accounts/lookup.h"
#include "common/files.h"
#include "common/lines.h"
#include "common/local_networks.h"
#include "common/output.h"
#include "common/paths.h"
#include "common/principal.h"
#include "common/process.h"
#include "common/utf8.h"
#include "generate/acl_entries.h"
#include "generate/firewall.h"
#include "generate/smb_conf_includes.h"
#include "generate/nfs.h"
#include "generate/samba.h"
#include "service/check_clients.h"
#include "service/check_disk.h"
#include "service/exports_probe.h"
#include "service/samba_modules.h"
#include "service/samba_view.h"
#include "service/share_folder.h"
#include "service/units.h"

namespace brindle::fileserver {

namespace {

// Prints each finding as it is made, so a long check shows its progress.
class Findings {
 public:
  void ok(const std::string& subject, const std::string& reason) { line("ok", subject, reason, ok_); }
  void warn(const std::string& subject, const std::string& reason) { line("warn", subject, reason, warn_); }
  void fail(const std::string& subject, const std::string& reason) { line("fail", subject, reason, fail_); }
  size_t failures() const { return fail_; }
  void summary() const {
    writeOut("summary: " + std::to_string(ok_) + " ok, " + std::to_string(warn_) + " warn, " + std::to_string(fail_) +
             " fail\n");
  }

 private:
  void line(const char* level, const std::string& subject, const std::string& reason, size_t& count) {
    ++count;
    writeOut(padRight(level, 4) + " " + padRight(subject, 20) + " " + reason + "\n");
    std::fflush(stdout);
  }
  size_t ok_ = 0, warn_ = 0, fail_ = 0;
};

std::string shareSubject(const share& sh) { return "share " + sh.name; }

void report(Findings& f, const std::vector<CheckLine>& lines) {
  for (const CheckLine& l : lines) {
    if (l.level == CheckLine::Level::Ok) f.ok(l.subject, l.reason);
    if (l.level == CheckLine::Level::Warn) f.warn(l.subject, l.reason);
    if (l.level == CheckLine::Level::Fail) f.fail(l.subject, l.reason);
  }
}

// The parameter names of the generated global text, in order.
std::vector<std::string> parameterNames(const std::string& text) {
  std::vector<std::string> names;
  for (const std::string& line : splitLines(text)) {
    const size_t eq = line.find(" = ");
    if (!line.starts_with("#") && eq != std::string::npos) names.push_back(trimSpace(line.substr(0, eq)));
  }
  return names;
}

std::string shown(const std::optional<std::string>& v) { return v ? "\"" + *v + "\"" : "nothing"; }

void checkFileContent(Findings& f, const std::string& path, const std::string& generated) {
  auto content = readFile(path);
  if (!content) {
    f.fail("file " + path, content.error().message());
  } else if (*content != generated) {
    f.fail("file " + path, "differs from what the settings generate (apply writes it again)");
  } else {
    f.ok("file " + path, "as the settings generate");
  }
}

// --- Samba --------------------------------------------------------------

constexpr const char* kShareParameters[] = {"path", "valid users", "write list", "read only", "guest ok", "browseable"};

void checkSamba(Findings& f, const fsSettings& s) {
  auto texts = samba(s);
  if (!texts) {
    f.fail("samba", "the settings do not generate: " + texts.error().message());
    return;
  }
  if (auto smbConf = readFile(paths::kSmbConf); !smbConf) {
    f.fail("file " + std::string(paths::kSmbConf), smbConf.error().message());
  } else if (withIncludes(*smbConf, paths::kSambaGlobal, paths::kSambaShares) != *smbConf) {
    f.fail("file " + std::string(paths::kSmbConf), "an include line of the brindle files is missing");
  } else {
    f.ok("file " + std::string(paths::kSmbConf), "includes both brindle files");
  }

  auto actual = sambaView(paths::kSmbConf);
  if (!actual) {
    f.fail("samba", actual.error().message());
    return;
  }
  auto expected = sambaViewOfText("[global]\n" + texts->global + texts->shares);
  if (!expected) {
    f.fail("samba", "the generated configuration: " + expected.error().message());
    return;
  }

  std::vector<std::string> globalDiffs;
  for (const std::string& name : parameterNames(texts->global)) {
    const auto want = expected->value("global", name);
    const auto have = actual->value("global", name);
    if (want != have) globalDiffs.push_back(name + " is " + shown(have) + ", the settings give " + shown(want));
  }
  for (const std::string& d : globalDiffs) f.fail("samba global", "testparm: " + d);
  if (globalDiffs.empty()) f.ok("samba global", "testparm shows the brindle global settings");

  auto modules = sambaModules();
  for (const share& sh : s.shares) {
    if (sh.value("SMB") != "yes") continue;
    if (!actual->has(sh.name)) {
      f.fail(shareSubject(sh), "Samba does not see the share (testparm)");
      continue;
    }
    bool same = true;
    for (const char* key : kShareParameters) {
      const auto want = expected->value(sh.name, key);
      const auto have = actual->value(sh.name, key);
      if (want == have) continue;
      same = false;
      f.fail(shareSubject(sh), std::string("testparm: ") + key + " is " + shown(have) + ", the settings give " +
                                   shown(want));
    }
    if (same) f.ok(shareSubject(sh), "testparm: path, valid users, write list, read only, guest ok, browseable hold");
    report(f, checkAppleParameters(sh, *expected, *actual));

    std::string vfs = actual->value(sh.name, "vfs objects").value_or("");
    std::replace(vfs.begin(), vfs.end(), ',', ' ');
    for (const std::string& module : splitFields(vfs)) {
      if (!modules) {
        f.fail(shareSubject(sh), "vfs module " + module + ": " + modules.error().message());
      } else if (!modules->hasVfs(module)) {
        f.fail(shareSubject(sh), "vfs module " + module + " missing: no " + modules->vfsPath(module) +
                                     " (Debian package samba-vfs-modules)");
      } else {
        f.ok(shareSubject(sh), "vfs module " + module + " present");
      }
    }
  }
}

// --- Disk ---------------------------------------------------------------

void checkDisk(Findings& f, const fsSettings& s, bool deep, AccountLookup& accounts) {
  std::set<std::string> folders;
  for (const share& sh : s.shares) {
    if (auto folder = shareFolder(sh.value("PATH"))) folders.insert(*folder);
  }
  for (const share& sh : s.shares) {
    const std::string subject = shareSubject(sh);
    const std::string& path = sh.value("PATH");
    auto folder = shareFolder(path);
    if (!folder) {
      f.fail(subject, folder.error().message());
      continue;
    }
    auto expected = expectedAcl(sh, accounts);
    if (!expected) {
      f.fail(subject, expected.error().message());
      continue;
    }
    f.ok(subject, "folder " + path + " exists");

    const std::vector<std::string> diffs = aclDifferences(*folder, true, *expected, accounts);
    for (const std::string& d : diffs) f.fail(subject, "ACL of " + *folder + ": " + d);
    if (diffs.empty()) f.ok(subject, "ACL of " + *folder + " holds exactly the entries of the settings");

    std::set<std::string> skip = folders;
    skip.erase(*folder);
    const bool guest = guestReads(sh);
    if (!deep && !guest) continue;
    const WalkResult walk = walkShare(*folder, skip, *expected, deep, deep ? SIZE_MAX : 1, accounts,
                                      "checking " + sh.name);
    if (deep) {
      if (walk.differing == 0) {
        f.ok(subject, "all " + std::to_string(walk.files) + " files below hold the entries of the settings");
      } else {
        f.fail(subject, std::to_string(walk.differing) + " of " + std::to_string(walk.files) +
                            " files below differ from the settings: " + joinWords(walk.firstDiffering, ", ") +
                            (walk.differing > walk.firstDiffering.size() ? ", ..." : ""));
      }
    }
    if (guest && walk.closedToOthers > 0) {
      f.warn(subject, "guest share, but guests cannot read " + std::to_string(walk.closedToOthers) +
                          (deep ? " files or folders below" : " of the entries at its top") + ": " + joinWords(walk.firstClosed, ", ") +
                          (walk.closedToOthers > walk.firstClosed.size() ? ", ..." : ""));
    }
  }
}

// --- NFS ----------------------------------------------------------------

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

void checkNfs(Findings& f, const fsSettings& s) {
  auto texts = nfs(s);
  if (!texts) {
    f.fail("nfs", "the settings do not generate: " + texts.error().message());
    return;
  }
  checkFileContent(f, paths::kExports, texts->exports);
  checkFileContent(f, paths::kNfsConf, texts->daemon);

  if (::geteuid() != 0) {
    f.warn("nfs", "exportfs test of the exports skipped: needs root");
  } else if (auto probe = probeExports(texts->exports); !probe) {
    f.warn("nfs", "exportfs test of the exports skipped: " + probe.error().message());
  } else if (!probe->parsed) {
    f.fail("nfs", "exportfs refuses the generated exports: " + probe->parsed.error().message());
  } else if (!probe->messages.empty()) {
    f.warn("nfs", "exportfs accepts the generated exports with remarks: " + probe->messages);
  } else {
    f.ok("nfs", "exportfs accepts the generated exports");
  }

  if (!s.hasProtocol("nfs") || !systemd("nfs-server", "is-active")) {
    f.ok("nfs", "nfs-server is not running: no live exports to compare");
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
        f.fail(shareSubject(sh), "exportfs -s does not export " + sh.value("PATH") + " to " + client->client);
        continue;
      }
      std::vector<std::string> missing;
      for (const std::string& o : wantedOptions(sh, client->mode)) {
        if (std::find(it->second.begin(), it->second.end(), o) == it->second.end()) missing.push_back(o);
      }
      if (!missing.empty()) {
        all = false;
        f.fail(shareSubject(sh), "exportfs -s exports to " + client->client + " without " + joinWords(missing, ","));
      }
    }
    if (all) f.ok(shareSubject(sh), "exportfs -s exports it to every client with its options");
  }
}

// --- Accounts -----------------------------------------------------------

void checkAccounts(Findings& f, const fsSettings& s, AccountLookup& accounts) {
  std::map<std::string, std::vector<std::string>> named;  // principal -> "share (KEY)"
  for (const share& sh : s.shares) {
    for (const AccessList& list : kAccessLists) {
      for (const std::string& word : splitFields(sh.value(list.key))) {
        auto& where = named[word];
        const std::string place = sh.name + " (" + std::string(list.key) + ")";
        if (std::find(where.begin(), where.end(), place) == where.end()) where.push_back(place);
      }
    }
  }
  for (const auto& [word, where] : named) {
    const Principal p = principal(word);
    const bool exists = p.group ? accounts.group(p.name).has_value() : accounts.user(p.name).has_value();
    const std::string subject = std::string(p.kind()) + " " + p.name;
    if (exists) {
      f.ok(subject, "exists");
    } else {
      f.fail(subject, "no such " + std::string(p.kind()) + ", named in " + joinWords(where, ", "));
    }
  }
  for (const std::string& name : smbAccounts()) {
    if (accounts.user(name)) {
      f.ok("user " + name, "Samba account with a system account");
    } else {
      f.fail("user " + name, "Samba account without a system account");
    }
  }
}

// --- Conflicts ----------------------------------------------------------

bool inside(const std::string& inner, const std::string& outer) {
  return inner.size() > outer.size() && inner.starts_with(outer) && (outer == "/" || inner[outer.size()] == '/');
}

void checkConflicts(Findings& f, const fsSettings& s, AccountLookup& accounts) {
  size_t found = 0;
  std::vector<std::pair<const share*, std::string>> folders;
  for (const share& sh : s.shares) {
    if (auto folder = shareFolder(sh.value("PATH"))) folders.emplace_back(&sh, *folder);
  }
  for (size_t i = 0; i < folders.size(); ++i) {
    for (size_t j = 0; j < folders.size(); ++j) {
      const auto& [a, pa] = folders[i];
      const auto& [b, pb] = folders[j];
      if (i < j && pa == pb) {
        ++found;
        f.warn(shareSubject(*a), "same folder " + pa + " as share " + b->name);
      } else if (inside(pb, pa)) {
        ++found;
        f.warn(shareSubject(*b), "folder " + pb + " lies inside share " + a->name + " (" + pa + ")");
      }
    }
  }
  for (const share& sh : s.shares) {
    const std::vector<std::string> writers = splitFields(sh.value("WRITE"));
    for (const std::string& reader : splitFields(sh.value("READ"))) {
      if (principal(reader).group || std::find(writers.begin(), writers.end(), reader) != writers.end()) continue;
      const auto user = accounts.user(reader);
      if (!user) continue;
      const std::vector<gid_t> gids = accounts.groupIds(*user);
      for (const std::string& writer : writers) {
        const Principal w = principal(writer);
        if (!w.group) continue;
        const auto group = accounts.group(w.name);
        if (!group || std::find(gids.begin(), gids.end(), group->gid) == gids.end()) continue;
        ++found;
        f.warn(shareSubject(sh), "user " + reader + " is in READ and in group " + writer +
                                     " of WRITE: read only on disk (the named entry wins), though Samba lets them write");
      }
    }
  }
  if (found == 0) f.ok("shares", "no shared folder overlaps another, no READ user in a WRITE group");
}

// --- Firewall -----------------------------------------------------------

void checkFirewall(Findings& f, const fsSettings& s) {
  std::vector<std::string> local;
  if (s.setting("ACCESS") == "local") {
    auto networks = getLocalNetworks();
    if (!networks) {
      f.fail("firewall", "local networks: " + networks.error().message());
      return;
    }
    local = std::move(*networks);
  }
  auto rules = firewall(s, local);
  if (!rules) {
    f.fail("firewall", "the settings do not generate: " + rules.error().message());
    return;
  }
  checkFileContent(f, paths::kFirewallRules, *rules);
}

}  // namespace

Status checkServer(const fsSettings& s, const std::vector<std::string>& args) {
  bool deep = false;
  for (const std::string& a : args) {
    if (a != "--deep") return fail("usage: brindle fileserver check [--deep]");
    deep = true;
  }
  Findings f;
  AccountLookup accounts;
  checkSamba(f, s);
  checkDisk(f, s, deep, accounts);
  checkNfs(f, s);
  checkAccounts(f, s, accounts);
  checkConflicts(f, s, accounts);
  checkFirewall(f, s);
  report(f, checkAppleShares(s));
  report(f, checkDiscovery(s));
  f.summary();
  if (f.failures() > 0) return fail("check: " + std::to_string(f.failures()) + " failed");
  return ok();
}

}  // namespace brindle::fileserver
