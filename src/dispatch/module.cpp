#include "dispatch/module.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "accounts/account_commands.h"
#include "accounts/listings.h"
#include "common/atomic_write.h"
#include "common/files.h"
#include "common/output.h"
#include "common/quote.h"
#include "common/utf8.h"
#include "dialogs/dialog.h"
#include "dispatch/lock.h"
#include "dispatch/reports.h"
#include "dispatch/usage.h"
#include "host/paths.h"
#include "host/version.h"
#include "service/access.h"
#include "service/apply.h"
#include "service/check.h"
#include "service/connections.h"
#include "service/protocols.h"
#include "service/reach.h"
#include "service/share_adopt.h"
#include "store/protocol_table.h"
#include "store/setting_commands.h"
#include "store/settings.h"
#include "store/share_commands.h"

namespace brindle::fileserver {

namespace {

using Args = std::vector<std::string>;

// When an action runs: at once, without settings; on loaded settings without
// the lock; or under the module lock (which also demands root).
enum class When { Immediate, ReadOnly, Changing };

struct Action {
  std::string_view word;
  When when;
  Status (*run)(fsSettings& s, const Args& rest);
  // Overrides `when` for an action whose arguments decide ("share x set ...").
  When (*decide)(const Args& rest) = nullptr;
};

// The apply step handed to the commands that change settings.
Status applyChange(const fsSettings& s) { return apply(s); }

// "toggles protocols" and "set protocols ..." name their list.
Status expectProtocols(const Args& rest) {
  if (rest.empty() || rest[0] != "protocols") return fail("expected protocols");
  return ok();
}

// The lists the host tool offers: the protocols, labelled by their names.
Status printLists(fsSettings&, const Args&) {
  std::vector<std::string> labels;
  for (const Protocol& p : kProtocols) labels.emplace_back(p.label);
  writeOut("protocols\tProtocols (" + joinWords(labels, ", ") + ")\n");
  return ok();
}

Status printToggles(fsSettings& s, const Args& rest) {
  if (auto st = expectProtocols(rest); !st) return st;
  for (const Protocol& p : kProtocols) {
    writeOut(std::string(p.word) + "\t" + std::string(p.label) + " (" + std::string(p.port) + ")\t" +
             (s.hasProtocol(p.word) ? "on" : "off") + "\n");
  }
  return ok();
}

Status settingChoices(fsSettings& s, const Args& rest) {
  const std::string id = rest.empty() ? "" : rest[0];
  for (const GlobalSetting& o : kGlobalSettings) {
    if (o.id.empty() || o.id != id) continue;
    if (!o.choices.empty()) {
      writeOut(std::string(o.choices) + "\n");
    } else {
      writeOut(s.setting(o.key) + "\t" + std::string(o.defaultLabel) + "\n");
    }
    return ok();
  }
  return fail("unknown setting " + quote(id));
}

// The folders that changing actions write into, smb.conf's own folder as
// well when it is a link to elsewhere.
std::vector<std::string> writtenFolders() {
  std::vector<std::string> dirs;
  for (const char* file : {paths::kConfigFile, paths::kSambaGlobal, paths::kExports, paths::kNfsConf,
                           paths::kFirewallRules, paths::kAclRecords}) {
    dirs.push_back(dirName(file));
  }
  dirs.push_back(paths::kShareDir);
  char resolved[PATH_MAX];
  if (::realpath(paths::kSmbConf, resolved) != nullptr && dirName(resolved) != dirName(paths::kSmbConf)) {
    dirs.push_back(dirName(resolved));
  }
  return dirs;
}

Status openDialog(fsSettings& s, const Args& rest) {
  const auto runAction = [](const std::vector<std::string>& words) {
    std::fflush(stdout);
    return fileserverModule(words);
  };
  return dialog(s, rest.empty() ? "" : rest[0], runAction, [&s] { return connectionsText(s); });
}

// The package version, given by the build.
Status printVersion(fsSettings&, const Args&) {
  writeOut("brindle-fileserver " + std::string(packageVersion()) + "\n");
  return ok();
}

// The findings of `check`, then its verdict: a failure when any failed.
Status printCheck(fsSettings& s, const Args& r) {
  Args rest;
  bool json = false;
  for (const std::string& a : r) {
    if (a == "--json") {
      json = true;
    } else {
      rest.push_back(a);
    }
  }
  auto findings = checkServer(s, rest);
  if (!findings) return fail(findings.error());
  writeOut(json ? findingsJson(*findings) : findingsText(*findings));
  if (findings->failures() > 0) return fail("check: " + std::to_string(findings->failures()) + " failed");
  return ok();
}

// Prints a report's text, or passes on why there is none.
Status printText(const Result<std::string>& text) {
  if (!text) return fail(text.error());
  writeOut(*text);
  return ok();
}

// "share <name> [show]" prints the share; the other forms change it.
Status changeOrShowShare(fsSettings& s, const Args& r) {
  if (!isShowShare(r)) return changeShare(s, "share", r, applyChange, checkReachable);
  return printText(shareText(s, r[0]));
}

// "share <name> set ..." changes a share; "share <name> [show]" only reads.
When shareWhen(const Args& rest) { return rest.size() >= 2 && rest[1] == "set" ? When::Changing : When::ReadOnly; }

// Every action word, when it runs and what runs it.
constexpr Action kActions[] = {
    {"help", When::Immediate, [](fsSettings&, const Args&) { writeOut(kUsage); return ok(); }},
    {"-h", When::Immediate, [](fsSettings&, const Args&) { writeOut(kUsage); return ok(); }},
    {"--help", When::Immediate, [](fsSettings&, const Args&) { writeOut(kUsage); return ok(); }},
    {"lists", When::Immediate, printLists},
    {"options", When::Immediate,
     [](fsSettings&, const Args&) { writeOut("fileserver\tSamba and NFS file server\n"); return ok(); }},
    {"version", When::Immediate, printVersion},
    {"--version", When::Immediate, printVersion},

    {"status", When::ReadOnly, [](fsSettings& s, const Args&) { writeOut(statusText(s)); return ok(); }},
    {"state", When::ReadOnly, [](fsSettings& s, const Args&) { writeOut(stateText(s)); return ok(); }},
    {"settings", When::ReadOnly, [](fsSettings& s, const Args&) { writeOut(settingsText(s, false)); return ok(); }},
    {"toggles", When::ReadOnly, printToggles},
    {"setting-choices", When::ReadOnly, settingChoices},
    {"shares", When::ReadOnly, [](fsSettings& s, const Args&) { writeOut(sharesText(s)); return ok(); }},
    {"users", When::ReadOnly, [](fsSettings& s, const Args&) { writeOut(usersText(s)); return ok(); }},
    {"groups", When::ReadOnly, [](fsSettings&, const Args&) { writeOut(groupsText()); return ok(); }},
    {"connections", When::ReadOnly, [](fsSettings& s, const Args&) { writeOut(connectionsText(s)); return ok(); }},
    {"dialog", When::ReadOnly, openDialog},
    {"check", When::ReadOnly, printCheck},
    {"access", When::ReadOnly, [](fsSettings& s, const Args& r) { return printText(accessText(s, r)); }},

    {"set", When::Changing,
     [](fsSettings& s, const Args& r) {
       if (auto st = expectProtocols(r); !st) return st;
       return setProtocols(s, Args(r.begin() + 1, r.end()));
     }},
    {"setting", When::Changing, [](fsSettings& s, const Args& r) {
       return changeSetting(s, r, [&](const fsSettings& c) { return applySetting(c, normaliseKey(r[0])); });
     }},
    {"share", When::ReadOnly, changeOrShowShare, shareWhen},
    {"share-add", When::Changing, [](fsSettings& s, const Args& r) { return changeShare(s, "share-add", r, applyChange); }},
    {"share-adopt", When::Changing, [](fsSettings& s, const Args& r) { return adoptShare(s, r, applyChange); }},
    {"share-remove", When::Changing, [](fsSettings& s, const Args& r) { return changeShare(s, "share-remove", r, applyChange); }},

    {"start", When::Changing, [](fsSettings& s, const Args&) { return service(s, "start"); }},
    {"stop", When::Changing, [](fsSettings& s, const Args&) { return service(s, "stop"); }},
    {"restart", When::Changing, [](fsSettings& s, const Args&) { return service(s, "restart"); }},
    {"enable", When::Changing, [](fsSettings& s, const Args&) { return service(s, "enable"); }},
    {"disable", When::Changing, [](fsSettings& s, const Args&) { return service(s, "disable"); }},
    {"apply", When::Changing, [](fsSettings& s, const Args&) { return service(s, "apply"); }},

    {"user-add", When::Changing, [](fsSettings& s, const Args& r) { return changeAccount(s, "user-add", r, applyChange); }},
    {"user-enable", When::Changing, [](fsSettings& s, const Args& r) { return changeAccount(s, "user-enable", r, applyChange); }},
    {"user-passwd", When::Changing, [](fsSettings& s, const Args& r) { return changeAccount(s, "user-passwd", r, applyChange); }},
    {"user-remove", When::Changing, [](fsSettings& s, const Args& r) { return changeAccount(s, "user-remove", r, applyChange); }},
    {"group-add", When::Changing, [](fsSettings& s, const Args& r) { return changeAccount(s, "group-add", r, applyChange); }},
    {"group-remove", When::Changing,
     [](fsSettings& s, const Args& r) { return changeAccount(s, "group-remove", r, applyChange); }},
    {"group-member", When::Changing,
     [](fsSettings& s, const Args& r) { return changeAccount(s, "group-member", r, applyChange); }},
};

const Action* findAction(std::string_view word) {
  for (const Action& a : kActions) {
    if (a.word == word) return &a;
  }
  return nullptr;
}

}  // namespace

Status fileserverModule(const std::vector<std::string>& args) {
  const std::string word = args.empty() ? "status" : args[0];
  const Args rest(args.empty() ? args.end() : args.begin() + 1, args.end());
  const Action* action = findAction(word);
  if (action != nullptr && action->when == When::Immediate) {
    fsSettings none;
    return action->run(none, rest);
  }

  // An unknown word is refused after the lock and the load, as a changing
  // action would be: the same errors come first either way.
  const When when = action == nullptr ? When::Changing : action->decide ? action->decide(rest) : action->when;
  std::optional<ModuleLock> lock;
  if (when == When::Changing) {
    auto taken = fsLock(word);
    if (!taken) return fail(taken.error());
    lock = std::move(*taken);
    // Temporary files of runs that were killed before they could remove them.
    if (auto s = removeStaleTemporaries(writtenFolders()); !s) return s;
  }

  auto loaded = loadFS();
  if (!loaded) return fail(loaded.error());
  if (action == nullptr) return fail("unknown action " + quote(word) + "; see brindle fileserver help");
  return action->run(*loaded, rest);
}

}  // namespace brindle::fileserver
