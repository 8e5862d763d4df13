/*
 * Reads regular files, creates folder trees, compares and cleans paths as text, and checks that a
 * file's owner and write bits are strict enough to trust. The path helpers are purely lexical:
 * dirName and joinPath both pass their result through cleanPath, so their output never ends in "/"
 * (except the root) and never holds "." or doubled slashes. Only readFile, makeDirs and
 * checkProtected touch the file system.
 */
#include "common/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "common/fd.h"

namespace brindle::fileserver {

Result<std::string> readFile(const std::string& path) {
  // Opening without blocking and checking the status before reading keeps a
  // pipe or a device in the file's place from stalling the read.
  const Fd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (!fd) return fail(systemError("open " + path, errno));
  struct stat st;
  if (::fstat(fd.get(), &st) != 0) return fail(systemError("stat " + path, errno));
  // A directory is reported with EISDIR as its code, so callers can test for it with is().
  if (S_ISDIR(st.st_mode)) return fail(systemError("read " + path, EISDIR));
  // Other non-regular files give a plain message with code 0.
  if (!S_ISREG(st.st_mode)) return fail(path + ": not a regular file");
  return readAll(fd.get(), path);
}

Status makeDirs(const std::string& path, mode_t mode) {
  struct stat st;
  // An existing path ends the recursion: a directory is success, anything else is ENOTDIR.
  if (::stat(path.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return ok();
    return fail(systemError("mkdir " + path, ENOTDIR));
  }
  const std::string parent = dirName(path);
  // Parents are created first; the walk stops at "/" or "." (a relative path's top).
  if (parent != path && parent != "/" && parent != ".") {
    if (auto s = makeDirs(parent, mode); !s) return s;
  }
  if (::mkdir(path.c_str(), mode) != 0) {
    const int err = errno;
    // Another process may have created the folder meanwhile; a directory found after EEXIST counts
    // as success.
    if (err == EEXIST && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return ok();
    return fail(systemError("mkdir " + path, err));
  }
  return ok();
}

bool isInsideFolder(std::string_view path, std::string_view folder) {
  // The path must be strictly longer and share the folder as a text prefix; e.g. "/srv/ab" against
  // "/srv/a" passes this test.
  if (path.size() <= folder.size() || !path.starts_with(folder)) return false;
  // Then the next character must be a slash: for "/srv/ab" it is 'b', so it is not inside; a
  // folder of "/" already ends in one.
  return folder.ends_with('/') || path[folder.size()] == '/';
}

bool isSameOrInside(std::string_view path, std::string_view folder) {
  return path == folder || isInsideFolder(path, folder);
}

std::string cleanPath(std::string_view path) {
  if (path.empty()) return ".";
  const bool rooted = path.front() == '/';
  std::vector<std::string_view> parts;
  size_t pos = 0;
  // Using <= lets the text after the last slash be taken as an element even with no trailing
  // slash.
  while (pos <= path.size()) {
    size_t slash = path.find('/', pos);
    if (slash == std::string_view::npos) slash = path.size();
    std::string_view elem = path.substr(pos, slash - pos);
    pos = slash + 1;
    if (elem.empty() || elem == ".") continue;
    if (elem == "..") {
      // ".." cancels the previous element unless that is itself an unresolved "..".
      if (!parts.empty() && parts.back() != "..") {
        parts.pop_back();
      } else if (!rooted) {
        parts.push_back(elem);
      }
      continue;
    }
    parts.push_back(elem);
  }
  std::string out = rooted ? "/" : "";
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i) out += '/';
    out.append(parts[i]);
  }
  if (out.empty()) return ".";
  return out;
}

std::string dirName(std::string_view path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) return ".";
  // The slash is kept so that "/srv" yields "/" after cleaning, not an empty string.
  return cleanPath(path.substr(0, slash + 1));
}

std::string baseName(std::string_view path) {
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  if (path.empty()) return ".";
  if (path == "/") return "/";
  const size_t slash = path.rfind('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string joinPath(std::string_view dir, std::string_view name) {
  std::string joined(dir);
  joined += '/';
  joined.append(name);
  // Cleaning removes the doubled slash when `dir` already ends in "/".
  return cleanPath(joined);
}

Status checkProtected(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) {
    // A path that does not exist passes.
    if (errno == ENOENT) return ok();
    return fail(systemError("stat " + path, errno));
  }
  // Devices, pipes and the like are refused by whoever reads them.
  if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) return ok();
  // A user who is not root may read their own files: the run then has only
  // that user's rights anyway.
  if (st.st_uid != 0 && st.st_uid != ::geteuid()) {
    return fail(path + " is not owned by root; fix it with: chown root:root " + path);
  }
  // Only group and other write bits are refused; the owner's write bit is allowed.
  if (st.st_mode & (S_IWGRP | S_IWOTH)) {
    return fail(path + " is writable by others than root; fix it with: chmod go-w " + path);
  }
  return ok();
}

}  // namespace brindle::fileserver
