/*
 * Compares a share's access parameters between the expected and the actual Samba view, and looks
 * past the generated files at the smb.conf files themselves and at other shares on a kept share's
 * folder. compareAccessParameters works per share on two SambaViews. checkSambaSurroundings reads
 * the configuration files for `config file` lines and repeated share sections, then hands on to
 * checkOtherShares. That function also runs `net usershare info`. Every problem becomes a failure
 * in the Findings, under the share's subject or under "samba".
 */
#include "service/check_samba_access.h"

#include <algorithm>
#include <set>

#include "common/lines.h"
#include "common/process.h"
#include "common/utf8.h"
#include "generate/apple_clients.h"
#include "host/paths.h"
#include "service/folder_relation.h"
#include "service/samba_access_parameters.h"
#include "service/smb_conf_files.h"
#include "store/samba_syntax.h"
#include "store/share_folder.h"

namespace brindle::fileserver {

namespace {

// Quotes a set value and writes the word nothing for an unset one, so a missing parameter reads
// differently from an empty string.
std::string shown(const std::optional<std::string>& v) { return v ? "\"" + *v + "\"" : "nothing"; }

void addOptionNames(std::set<std::string>& names, const SambaView& view, const std::string& section) {
  auto it = view.params.find(section);
  if (it == view.params.end()) return;
  for (const auto& [name, value] : it->second) {
    // Only names with a colon are taken, Samba's parametric options, since the fixed access
    // parameters come from accessParameters().
    if (name.find(':') != std::string::npos) names.insert(name);
  }
}

struct UserShare {
  std::string name;
  std::string path;
};

// `net usershare info`: "[name]" then "key=value" lines.
std::vector<UserShare> userShares() {
  RunOptions options;
  options.output = RunOptions::Output::Stdout;
  std::vector<UserShare> shares;
  for (const std::string& line : splitLines(runProgram({"net", "usershare", "info"}, options).output)) {
    // Requiring more than two characters skips "[]", so no share gets an empty name.
    if (line.size() > 2 && line.front() == '[' && line.back() == ']') {
      shares.push_back({line.substr(1, line.size() - 2), ""});
    } else if (!shares.empty() && line.starts_with("path=")) {
      shares.back().path = line.substr(5);
    }
  }
  return shares;
}

struct KeptFolder {
  std::string share;
  std::string folder;
};

void checkOtherShares(Findings& f, const fsSettings& s, const SambaView& actual) {
  std::vector<KeptFolder> kept;
  std::set<std::string> keptNames;
  for (const share& sh : s.shares) {
    // Only a share served over Samba has a section of its own here.
    if (sh.isSambaShare()) keptNames.insert(asciiLower(sh.name));
    // Every share with a folder is kept for the comparison, but only Samba shares have their
    // lowercased name excluded from the section scan.
    if (auto folder = shareFolder(sh.value("PATH"))) kept.push_back({sh.name, *folder});
  }
  auto compare = [&](const std::string& what, const std::string& path) {
    // A path with '%' holds a Samba substitution that is resolved per connection, so it has no
    // fixed folder to compare.
    if (path.empty() || path.find('%') != std::string::npos) return;
    auto folder = shareFolder(path);
    if (!folder) return;
    for (const KeptFolder& k : kept) {
      // Each kept folder that folderRelation relates to this path gives its own failure, under the
      // kept share's subject.
      if (auto relation = folderRelation(k.folder, *folder)) {
        f.failed(shareSubject(k.share), what + " serves " + *relation + ", outside the settings");
      }
    }
  };
  for (const std::string& section : actual.sections) {
    // Section names are compared in lower case, so a section [Docs] counts as the settings' share
    // "docs" and is skipped.
    if (section == "global" || keptNames.contains(asciiLower(section))) continue;
    compare("Samba share [" + section + "]", actual.value(section, "path").value_or(""));
  }
  // User shares never belong to the settings, so every one with a usable path is compared.
  for (const UserShare& u : userShares()) compare("user share [" + u.name + "] (net usershare)", u.path);
}

}  // namespace

bool compareAccessParameters(Findings& f, const std::string& shareName, const SambaView& expected,
                             const SambaView& actual) {
  std::set<std::string> options;
  for (const SambaView* view : {&expected, &actual}) {
    addOptionNames(options, *view, "global");
    addOptionNames(options, *view, shareName);
  }
  std::vector<std::string> names;
  for (const AccessParameter& p : accessParameters()) names.emplace_back(p.name);
  // The option set is filled from both views and both sections, so an option that only one side
  // has is still compared.
  names.insert(names.end(), options.begin(), options.end());

  bool same = true;
  for (const std::string& key : names) {
    // The check of Apple's extensions compares these for every share.
    if (std::find(std::begin(kAppleCheckedParameters), std::end(kAppleCheckedParameters), key) !=
        std::end(kAppleCheckedParameters)) {
      continue;
    }
    const auto want = expected.value(shareName, key);
    const auto have = actual.value(shareName, key);
    // Two unset values are equal, while an unset value and a set one, even an empty one, differ.
    if (want == have) continue;
    // The loop goes on after a difference, so every differing key gets its own failure.
    same = false;
    f.failed(shareSubject(shareName),
             "testparm: " + key + " is " + shown(have) + ", the settings give " + shown(want));
  }
  return same;
}

void checkSambaSurroundings(Findings& f, const fsSettings& s, const SambaView& actual) {
  const SmbConfFiles files = readSmbConfFiles(paths::kSmbConf);
  for (const SmbConfParameter& p : files.parameters) {
    // Only the parameter whose key comes out as "configfile" is reported, once per place it is
    // written.
    if (sambaParameterKey(p.name) != "configfile") continue;
    f.failed("samba", "config file = " + p.value + " (" + p.place.text() + "): Samba reads " + p.value +
                          " in place of " + paths::kSmbConf);
  }
  for (const share& sh : s.shares) {
    if (!sh.isSambaShare()) continue;
    std::vector<std::string> places;
    for (const SmbConfSection& section : files.sections) {
      // Sections are matched case-insensitively, and each match adds its place, so [docs] and
      // [DOCS] in two files give two places.
      if (asciiLower(section.name) == asciiLower(sh.name)) places.push_back(section.place.text());
    }
    if (places.size() > 1) {
      f.failed(shareSubject(sh.name), "section [" + sh.name + "] is written " + std::to_string(places.size()) +
                                          " times (" + joinWords(places, ", ") +
                                          "): Samba merges the later ones into the first");
    }
  }
  // Runs after the file checks, using the actual view's sections, not the files read here.
  checkOtherShares(f, s, actual);
}

}  // namespace brindle::fileserver
