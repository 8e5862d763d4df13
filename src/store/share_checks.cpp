#include "store/share_checks.h"

#include "common/quote.h"
#include "store/samba_syntax.h"

namespace brindle::fileserver {

namespace {

// The characters Samba's parser trims at both ends of a value and squeezes
// when two or more of them follow each other.
bool isSambaSpace(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r' || c == '\n'; }

Error clash(std::string_view a, std::string_view b) {
  return Error("share names " + quote(a) + " and " + quote(b) + " differ only in letter case");
}

}  // namespace

Status checkPathText(std::string_view path) {
  if (!path.empty() && (isSambaSpace(path.front()) || isSambaSpace(path.back()))) {
    return fail("share path cannot begin or end with white space: " + quote(path));
  }
  for (size_t i = 1; i < path.size(); ++i) {
    if (isSambaSpace(path[i - 1]) && isSambaSpace(path[i])) {
      return fail("share path cannot hold a run of white space: " + quote(path));
    }
  }
  // Samba would join the line with the next one.
  if (isSambaContinued(path)) return fail("share path cannot end in a backslash for Samba: " + std::string(path));
  // Samba expands %H, %U and the other macros in a share path.
  if (path.find('%') != std::string_view::npos) return fail("share path cannot contain %: " + quote(path));
  return ok();
}

bool isReservedShareName(std::string_view name) {
  return isSameSambaName(name, "global") || isSameSambaName(name, "homes") || isSameSambaName(name, "printers");
}

Status checkShareNameFree(const fsSettings& s, std::string_view name, const share* self) {
  if (isReservedShareName(name)) return fail("share name " + quote(name) + " is reserved by Samba");
  for (const share& other : s.shares) {
    if (&other != self && isSameSambaName(other.name, name)) return fail(clash(other.name, name));
  }
  return ok();
}

Status checkSambaNames(const fsSettings& s) {
  for (size_t i = 0; i < s.shares.size(); ++i) {
    const share& a = s.shares[i];
    if (!a.isSambaShare()) continue;
    if (isReservedShareName(a.name)) return fail("share name " + quote(a.name) + " is reserved by Samba");
    for (size_t j = i + 1; j < s.shares.size(); ++j) {
      const share& b = s.shares[j];
      if (b.isSambaShare() && isSameSambaName(a.name, b.name)) return fail(clash(a.name, b.name));
    }
  }
  return ok();
}

}  // namespace brindle::fileserver
