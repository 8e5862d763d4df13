#include "common/atomic_write.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <ctime>

#include "common/fd.h"
#include "common/files.h"

namespace brindle::fileserver {

namespace {

constexpr std::string_view kAlphabet = "abcdefghijklmnopqrstuvwxyz0123456789";
constexpr size_t kSuffixLength = 12;

std::string randomSuffix() {
  unsigned char bytes[kSuffixLength];
  if (getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) {
    // Fall back on the clock and pid; uniqueness is still enforced by O_EXCL.
    const auto seed = static_cast<unsigned long>(::getpid()) * 2654435761UL ^ static_cast<unsigned long>(time(nullptr));
    for (size_t i = 0; i < sizeof bytes; ++i) bytes[i] = static_cast<unsigned char>(seed >> (i * 5));
  }
  std::string s;
  for (unsigned char b : bytes) s += kAlphabet[b % kAlphabet.size()];
  return s;
}

// Closes and removes the temporary file unless it was moved into place.
struct TempFile {
  Fd fd;
  std::string path;
  ~TempFile() {
    fd.reset();
    if (!path.empty()) ::unlink(path.c_str());
  }
};

bool isProcessGone(pid_t pid) { return ::kill(pid, 0) != 0 && errno == ESRCH; }

// Flushes the folder's entries to stable storage, so that a new name given
// by a rename or link survives a power cut. A file system that cannot sync a
// folder (EINVAL) offers no more than it did.
Status syncFolder(const std::string& dir) {
  Fd fd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!fd) return fail(systemError("open " + dir, errno));
  if (::fsync(fd.get()) != 0 && errno != EINVAL) return fail(systemError("sync " + dir, errno));
  return ok();
}

}  // namespace

std::string temporaryName(std::string_view prefix, pid_t pid, std::string_view suffix) {
  return std::string(prefix) + std::to_string(pid) + "-" + std::string(suffix);
}

std::optional<pid_t> temporaryOwner(std::string_view name) {
  for (std::string_view prefix : {kFieldTempPrefix, kSambaTempPrefix}) {
    if (!name.starts_with(prefix)) continue;
    std::string_view rest = name.substr(prefix.size());
    const size_t dash = rest.find('-');
    if (dash == std::string_view::npos || dash == 0 || rest[0] == '0') return std::nullopt;
    std::string_view suffix = rest.substr(dash + 1);
    if (suffix.size() != kSuffixLength || suffix.find_first_not_of(kAlphabet) != std::string_view::npos) {
      return std::nullopt;
    }
    pid_t pid = 0;
    const auto [end, ec] = std::from_chars(rest.data(), rest.data() + dash, pid);
    if (ec != std::errc() || end != rest.data() + dash || pid <= 0) return std::nullopt;
    return pid;
  }
  return std::nullopt;
}

Status removeStaleTemporaries(const std::vector<std::string>& dirs) {
  for (const std::string& dir : dirs) {
    DIR* d = ::opendir(dir.c_str());
    if (d == nullptr) {
      if (errno == ENOENT || errno == ENOTDIR) continue;
      return fail(systemError("open " + dir, errno));
    }
    std::vector<std::string> stale;
    while (const dirent* entry = ::readdir(d)) {
      const auto owner = temporaryOwner(entry->d_name);
      if (owner && isProcessGone(*owner)) stale.push_back(joinPath(dir, entry->d_name));
    }
    ::closedir(d);
    for (const std::string& path : stale) {
      if (::unlink(path.c_str()) != 0 && errno != ENOENT) return fail(systemError("remove " + path, errno));
    }
  }
  return ok();
}

Status writeFileAtomic(const std::string& path, std::string_view content, mode_t mode, std::string_view tempPrefix,
                       Existing existing) {
  const std::string dir = dirName(path);
  TempFile tmp;
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string candidate = joinPath(dir, temporaryName(tempPrefix, ::getpid(), randomSuffix()));
    tmp.fd.reset(::open(candidate.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (tmp.fd) {
      tmp.path = std::move(candidate);
      break;
    }
    if (errno != EEXIST) return fail(systemError("create temporary file in " + dir, errno));
  }
  if (!tmp.fd) return fail(systemError("create temporary file in " + dir, EEXIST));

  if (::fchmod(tmp.fd.get(), mode) != 0) return fail(systemError("chmod " + tmp.path, errno));
  if (auto s = writeAll(tmp.fd.get(), content, tmp.path); !s) return s;
  if (::fsync(tmp.fd.get()) != 0) return fail(systemError("sync " + tmp.path, errno));
  // A close error here can mean the data never reached the disk.
  if (::close(tmp.fd.release()) != 0) return fail(systemError("close " + tmp.path, errno));
  if (existing == Existing::keep) {
    // A hard link never replaces an existing name: the target appears whole
    // or not at all, and one that exists already is left as it is.
    if (::link(tmp.path.c_str(), path.c_str()) != 0 && errno != EEXIST) {
      return fail(systemError("link " + tmp.path + " " + path, errno));
    }
    return syncFolder(dir);  // the temporary name is removed on the way out
  }
  if (::rename(tmp.path.c_str(), path.c_str()) != 0) return fail(systemError("rename " + tmp.path + " " + path, errno));
  tmp.path.clear();
  // The command reports success only once the new name is on the disk.
  return syncFolder(dir);
}

}  // namespace brindle::fileserver
