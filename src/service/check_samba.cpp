// The Samba part of `check`: testparm's reading of smb.conf against the
// generated texts, and the VFS modules the shares use.
#include "service/check_areas.h"

#include <algorithm>
#include <optional>

#include "common/files.h"
#include "common/lines.h"
#include "common/utf8.h"
#include "generate/access_sources.h"
#include "generate/samba.h"
#include "generate/smb_conf_includes.h"
#include "host/paths.h"
#include "service/check_clients.h"
#include "service/check_samba_access.h"
#include "service/samba_modules.h"
#include "service/samba_view.h"

namespace brindle::fileserver {

namespace {

// Quotes a value, or writes "nothing" when no value exists. For example, an empty value shows as
// two quotes, so an absent parameter reads differently from an empty one.
std::string shown(const std::optional<std::string>& v) { return v ? "\"" + *v + "\"" : "nothing"; }


// --- Samba --------------------------------------------------------------

}  // namespace

void checkSamba(Findings& f, const fsSettings& s) {
  // samba() needs the local networks, so a failure to get them stops the whole Samba check.
  auto local = accessLocalNetworks(s);
  if (!local) {
    f.failed("samba", "local networks: " + local.error().message());
    return;
  }
  auto texts = samba(s, *local);
  if (!texts) {
    f.failed("samba", "the settings do not generate: " + texts.error().message());
    return;
  }
  // withIncludes gives the text with both brindle include lines ensured. If the result equals
  // smb.conf as read, both lines were already there; any difference means one was added, so one is
  // missing.
  if (auto smbConf = readFile(paths::kSmbConf); !smbConf) {
    f.failed("file " + std::string(paths::kSmbConf), smbConf.error().message());
  } else if (withIncludes(*smbConf, paths::kSambaGlobal, paths::kSambaShares) != *smbConf) {
    f.failed("file " + std::string(paths::kSmbConf), "an include line of the brindle files is missing");
  } else {
    f.passed("file " + std::string(paths::kSmbConf), "includes both brindle files");
  }

  auto actual = sambaView(paths::kSmbConf);
  if (!actual) {
    f.failed("samba", actual.error().message());
    return;
  }
  // The generated global text has no section header of its own, so "[global]" is put before it.
  // The expected view is then built from text, while the actual view comes from smb.conf, and the
  // two are compared parameter by parameter.
  auto expected = sambaViewOfText("[global]\n" + texts->global + texts->shares);
  if (!expected) {
    f.failed("samba", "the generated configuration: " + expected.error().message());
    return;
  }

  std::vector<std::string> globalDiffs;
  // Only parameters that the generated global text names are compared. Other global parameters set
  // in smb.conf are not looked at.
  for (const std::string& name : parameterNames(texts->global)) {
    const auto want = expected->value("global", name);
    const auto have = actual->value("global", name);
    if (want != have) globalDiffs.push_back(name + " is " + shown(have) + ", the settings give " + shown(want));
  }
  for (const std::string& d : globalDiffs) f.failed("samba global", "testparm: " + d);
  if (globalDiffs.empty()) f.passed("samba global", "testparm shows the brindle global settings");

  // The module lookup runs once. If it fails, that failure is repeated for each module of each
  // share, not reported once.
  auto modules = sambaModules();
  for (const share& sh : s.shares) {
    if (!sh.isSambaShare()) continue;
    // When testparm lacks the share's section, its access, Apple and module checks are all
    // skipped.
    if (!actual->hasSection(sh.name)) {
      f.failed(shareSubject(sh.name), "Samba does not see the share (testparm)");
      continue;
    }
    // compareAccessParameters records its own differences. Its return decides whether the single
    // pass line is written.
    if (compareAccessParameters(f, sh.name, *expected, *actual)) {
      f.passed(shareSubject(sh.name), "testparm: every access parameter as the settings give");
    }
    checkAppleParameters(f, sh, *expected, *actual);

    // The modules come from testparm's reading of the share. An absent "vfs objects" gives an
    // empty list, so no module lines are written.
    for (const std::string& module : splitList(actual->value(sh.name, "vfs objects").value_or(""))) {
      if (!modules) {
        f.failed(shareSubject(sh.name), "vfs module " + module + ": " + modules.error().message());
      } else if (!modules->hasVfs(module)) {
        f.failed(shareSubject(sh.name), "vfs module " + module + " missing: no " + modules->vfsPath(module) +
                                     " (Debian package samba-vfs-modules)");
      } else {
        f.passed(shareSubject(sh.name), "vfs module " + module + " present");
      }
    }
  }
  // The surrounding checks run last and reuse the view testparm produced.
  checkSambaSurroundings(f, s, *actual);
}

}  // namespace brindle::fileserver
