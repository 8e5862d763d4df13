#include "generate/smb_conf_includes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <optional>
#include <vector>

#include "common/atomic_write.h"
#include "common/fd.h"
#include "common/lines.h"
#include "common/utf8.h"
#include "store/samba_syntax.h"

namespace brindle::fileserver {

namespace {

constexpr std::string_view kSharesComment = "# shares of brindle-fileserver (brindle fileserver share ...)";
constexpr std::string_view kBackupSuffix = ".brindle-fileserver.bak";

bool isHeader(std::string_view line) { return trimSpace(line).starts_with('['); }
bool isGlobalHeader(std::string_view line) { return isSameSambaName(trimSpace(line), "[global]"); }

}  // namespace

std::optional<std::string> includeValue(std::string_view line) {
  const size_t eq = line.find('=');
  if (eq == std::string_view::npos || !isSameSambaName(trimSpace(line.substr(0, eq)), "include")) return std::nullopt;
  return trimSpace(line.substr(eq + 1));
}

namespace {

bool isValidIncludePath(std::string_view path) {
  return path.starts_with('/') && path.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

// Keeps the file as it was before the module first changed it; an existing
// backup is never touched. The backup is written like every other file, so a
// killed run leaves it absent or whole, never empty.
Status saveBackup(const std::string& path, std::string_view content, mode_t mode) {
  struct stat st;
  if (::lstat(path.c_str(), &st) == 0) return ok();
  if (errno != ENOENT) return fail(systemError("stat " + path, errno));
  if (!writeFileAtomic(path, content, mode, kSambaTempPrefix, Existing::keep)) {
    return fail("cannot save previous Samba configuration");
  }
  return ok();
}

struct Current {
  bool exists = false;
  std::string content;
  mode_t mode = 0644;
};

// Reads the configuration file. Its status is checked before its content, so
// that a device or a pipe in its place is refused instead of read.
Result<Current> readCurrent(const std::string& path) {
  Current current;
  const Fd file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (!file) {
    if (errno == ENOENT) {
      current.content = "[global]\n";
      return current;
    }
    return fail(systemError("open " + path, errno));
  }
  struct stat st;
  if (::fstat(file.get(), &st) != 0 || !S_ISREG(st.st_mode)) return fail("smb.conf must be a regular file");
  current.exists = true;
  current.mode = st.st_mode & 0777;
  auto content = readAll(file.get(), path);
  if (!content) return fail(content.error());
  current.content = std::move(*content);
  return current;
}

}  // namespace

std::string withIncludes(std::string_view content, std::string_view global, std::string_view shares) {
  std::vector<std::string_view> lines = splitLinesExactly(content);
  const std::vector<bool> joins = sambaJoins(lines);
  bool hasGlobal = false, hasShares = false;
  for (size_t i = 0; i < lines.size(); ++i) {
    auto value = i > 0 && joins[i - 1] ? std::nullopt : includeValue(lines[i]);
    if (!value) continue;
    if (*value == global) {
      hasGlobal = true;
    } else if (*value == shares) {
      hasShares = true;
    }
  }
  if (hasGlobal && hasShares) return std::string(content);

  const std::string globalLine = "   include = " + std::string(global);
  const std::string sharesLine = "   include = " + std::string(shares);
  if (!hasGlobal) {
    // Insert before the header that ends the first [global] section.
    bool inGlobal = false;
    size_t place = lines.size();
    for (size_t i = 0; i < lines.size(); ++i) {
      if (!isHeader(lines[i])) continue;
      if (inGlobal) {
        place = i;
        break;
      }
      inGlobal = isGlobalHeader(lines[i]);
    }
    // After a line that Samba would join with the next, an empty line first
    // ends that value, so that the added lines stand on their own.
    if (place < lines.size()) {
      const auto at = lines.begin() + static_cast<std::ptrdiff_t>(place);
      if (place > 0 && joins[place - 1]) {
        lines.insert(at, {"", globalLine, ""});
      } else {
        lines.insert(at, {globalLine, ""});
      }
    } else {
      if (joins.back()) lines.push_back("");
      if (!inGlobal) lines.push_back("[global]");
      lines.push_back(globalLine);
    }
  }
  if (!hasShares) {
    lines.push_back("");
    lines.push_back(kSharesComment);
    lines.push_back("[global]");
    lines.push_back(sharesLine);
  }

  std::string out;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i) out += '\n';
    out.append(lines[i]);
  }
  while (!out.empty() && out.back() == '\n') out.pop_back();
  out += '\n';
  return out;
}

Status updateIncludes(const std::string& path, const std::string& global, const std::string& shares) {
  if (!isValidIncludePath(global) || !isValidIncludePath(shares)) return fail("invalid Samba include path");

  std::string target = path;
  char resolved[PATH_MAX];
  if (::realpath(path.c_str(), resolved) != nullptr) {
    target = resolved;
  } else if (errno != ENOENT) {
    return fail(systemError("resolve " + path, errno));
  }

  auto current = readCurrent(target);
  if (!current) return fail(current.error());
  const std::string updated = withIncludes(current->content, global, shares);
  if (current->exists) {
    if (updated == current->content) return ok();
    if (auto st = saveBackup(target + std::string(kBackupSuffix), current->content, current->mode); !st) return st;
  }
  return writeFileAtomic(target, updated, current->mode, kSambaTempPrefix);
}

}  // namespace brindle::fileserver
