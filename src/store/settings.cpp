#include "store/settings.h"

#include <dirent.h>
#include <sys/utsname.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>

#include "common/files.h"
#include "common/quote.h"
#include "common/utf8.h"
#include "host/nfs_server.h"
#include "host/paths.h"
#include "store/patterns.h"
#include "store/protocol_table.h"
#include "store/share_checks.h"

namespace brindle::fileserver {

namespace {

const std::string kEmpty;

// Share file names in the share directory, byte order; none when unreadable.
std::vector<std::string> listShareFiles(const std::string& shareDir) {
  std::vector<std::string> names;
  DIR* dir = ::opendir(shareDir.c_str());
  if (dir == nullptr) return names;
  while (const dirent* entry = ::readdir(dir)) {
    std::string_view name = entry->d_name;
    if (name.ends_with(kShareFileSuffix)) names.emplace_back(name);
  }
  ::closedir(dir);
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

const std::string& share::value(std::string_view key) const {
  auto it = values.find(key);
  return it == values.end() ? kEmpty : it->second;
}

std::string fsSettings::setting(std::string_view key) const {
  auto it = values.find(key);
  const std::string& stored = it == values.end() ? kEmpty : it->second;
  const GlobalSetting* row = findGlobalSetting(key);
  return row == nullptr ? stored : effectiveValue(*row, stored);
}

bool fsSettings::hasRecycleBin(const share& sh) const {
  return fallback(sh.value("RECYCLE"), setting("RECYCLE")) == "yes";
}

bool fsSettings::hasProtocol(std::string_view protocol) const {
  return std::find(protocols.begin(), protocols.end(), protocol) != protocols.end();
}

share* fsSettings::findShare(std::string_view name) {
  for (share& s : shares) {
    if (s.name == name) return &s;
  }
  return nullptr;
}

const share* fsSettings::findShare(std::string_view name) const {
  return const_cast<fsSettings*>(this)->findShare(name);
}

Result<fsSettings> loadFS() { return loadFSFrom(paths::kConfigFile, paths::kShareDir); }

Result<fsSettings> loadFSFrom(const std::string& configFile, const std::string& shareDir) {
  fsSettings s;
  // The folders first: while they are closed to others, nobody else can swap
  // the files checked next.
  for (const std::string& path : {dirName(configFile), shareDir, configFile}) {
    if (auto st = checkProtected(path); !st) return fail(st.error());
  }
  auto values = readFields(configFile, fsKeys);
  if (!values) return fail(values.error());
  s.values = std::move(*values);

  for (std::string& word : splitFields(s.setting("PROTOCOLS"))) {
    if (findProtocol(word) != nullptr) s.protocols.push_back(std::move(word));
  }
  // Unstored, the protocols are both, or Samba alone on a server without the
  // (optional) NFS server.
  if (s.values.find("PROTOCOLS") == s.values.end() || s.values.at("PROTOCOLS").empty()) {
    if (!hasNfsServer()) std::erase(s.protocols, "nfs");
  }

  for (const std::string& file : listShareFiles(shareDir)) {
    std::string name = file.substr(0, file.size() - kShareFileSuffix.size());
    if (!shareName(name)) return fail("invalid share name " + quote(name));
    if (auto st = checkProtected(joinPath(shareDir, file)); !st) return fail(st.error());
    auto shareValues = readFields(joinPath(shareDir, file), shareKeys);
    if (!shareValues) return fail(shareValues.error());
    s.shares.push_back(share{std::move(name), std::move(*shareValues)});
  }
  return s;
}

std::string fallback(std::string_view value, std::string_view defaultValue) {
  return std::string(value.empty() ? defaultValue : value);
}

std::string sharePath(std::string_view name) {
  return std::string(paths::kShareDir) + "/" + std::string(name) + std::string(kShareFileSuffix);
}

std::string hostName() {
  utsname u;
  if (::uname(&u) != 0) return "";
  return u.nodename;
}

std::string normaliseKey(std::string_view key) {
  std::string out = asciiUpper(key);
  for (char& c : out) c = c == '-' ? '_' : c;
  return out;
}

Status checkSharePath(std::string_view path) {
  if (path.empty() || path.front() != '/' ||
      path.find_first_of(std::string_view("\r\n\"\0", 4)) != std::string_view::npos) {
    return fail("share path must be an absolute path");
  }
  const std::string cleaned = cleanPath(path);
  // What Samba would read differently is refused for every share: the path
  // never changes, and any share can be served by Samba later. Both forms
  // are checked: the path is written as given, and a part that ".." takes
  // away still stands in the line Samba reads.
  if (auto st = checkPathText(path); !st) return st;
  if (auto st = checkPathText(cleaned); !st) return st;

  // A path that exists is judged where the kernel takes it, as Samba and the
  // permission passes will: a ".." after a link leaves the link's target,
  // which the cleaned text does not show.
  std::string resolved;
  if (char buf[PATH_MAX]; ::realpath(std::string(path).c_str(), buf) != nullptr) resolved = buf;

  // Otherwise resolve the deepest existing part; the rest does not exist yet.
  std::string candidate = cleaned;
  while (resolved.empty()) {
    char buf[PATH_MAX];
    if (::realpath(candidate.c_str(), buf) != nullptr) {
      resolved = buf;
      break;
    }
    const int err = errno;
    if (err != ENOENT || candidate == "/") return fail(systemError("resolve " + candidate, err));
    candidate = dirName(candidate);
  }
  if (candidate != cleaned) {
    std::string_view rest = std::string_view(cleaned).substr(candidate == "/" ? 1 : candidate.size() + 1);
    resolved = joinPath(resolved, rest);
  }

  for (std::string_view dir : systemDirectories) {
    if (isSameOrInside(resolved, dir)) {
      return fail("refusing to share a system directory: " + std::string(path));
    }
  }
  if (resolved == "/") return fail("refusing to share the root directory");
  if (auto st = checkNoSystemDirectoryBelow(path, resolved); !st) return st;
  return ok();
}

// --- Folders above a system directory --------------------------------------
// The permission passes reach everything below a share's folder, so a folder
// that holds a system directory (/var holds /var/lib) is refused too. The
// system directories are compared as written and with their links resolved.
Status checkNoSystemDirectoryBelow(std::string_view path, std::string_view resolved) {
  static const std::vector<std::string> dirs = [] {
    std::vector<std::string> out;
    for (std::string_view dir : systemDirectories) {
      out.emplace_back(dir);
      char buf[PATH_MAX];
      if (::realpath(out.back().c_str(), buf) != nullptr && out.back() != buf) out.emplace_back(buf);
    }
    return out;
  }();
  for (const std::string& dir : dirs) {
    if (isInsideFolder(dir, resolved)) {
      return fail("refusing to share a folder that contains the system directory " + dir + ": " + std::string(path));
    }
  }
  return ok();
}

}  // namespace brindle::fileserver
