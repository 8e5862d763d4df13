/*
 * Lists the Samba sections that the settings do not keep, each with a sentence on where it leads,
 * who may connect, what they may do there, and whether share-adopt can take it in. Parameters come
 * from a SambaView. A section counts as kept only when a settings share served over SMB has the
 * same name regardless of ASCII case.
 */
#include "service/foreign_shares.h"

#include "common/utf8.h"
#include "store/patterns.h"
#include "store/share_checks.h"

namespace brindle::fileserver {

namespace {

bool isKept(const fsSettings& s, const std::string& section) {
  for (const share& sh : s.shares) {
    if (sh.isSambaShare() && asciiLower(sh.name) == asciiLower(section)) return true;
  }
  return false;
}

std::string who(const SambaView& view, const std::string& section) {
  // The value must be exactly "Yes", as the listing writes it.
  if (view.value(section, "guest ok") == "Yes") return "guests without a password";
  const std::string valid = view.value(section, "valid users").value_or("");
  if (valid.empty()) return "every account";
  // %S is Samba's substitution for the share name, which in [homes] is the account's own name.
  if (valid == "%S") return "each account its own";
  return "valid users " + valid;
}

std::string how(const SambaView& view, const std::string& section) {
  if (view.value(section, "printable") == "Yes") return "printing";
  // An explicit read only = No lets everyone who connects write; otherwise the write list, if any,
  // names the writers.
  if (view.value(section, "read only") == "No") return "read and write";
  const std::string writers = view.value(section, "write list").value_or("");
  return writers.empty() ? "read only" : "read only, write list " + writers;
}

}  // namespace

std::vector<ForeignShare> foreignShares(const SambaView& view, const fsSettings& s) {
  std::vector<ForeignShare> list;
  for (const std::string& section : view.sections) {
    // [global] holds defaults rather than a share, and a kept share is already governed by the
    // settings.
    if (asciiLower(section) == "global" || isKept(s, section)) continue;
    // A section with available = No is not served, so it leads to no data.
    if (view.value(section, "available") == "No") continue;
    const bool homes = asciiLower(section) == "homes";
    // Only a folder share under a name the settings allow can be taken over.
    const bool adoptable = !homes && view.value(section, "printable") != "Yes" && shareName(section) &&
                           !isReservedShareName(section);
    const std::string path = view.value(section, "path").value_or("");
    std::string text = "Samba serves it outside the settings: ";
    // [homes] has no single folder, and a section without path says so.
    text += homes ? "home folders" : path.empty() ? "no path" : path;
    text += ", " + who(view, section) + ", " + how(view, section) + "; ";
    text += adoptable ? "brindle fileserver share-adopt " + section + " takes it into the settings"
                      : "remove it from smb.conf unless it is wanted";
    list.push_back({section, std::move(text)});
  }
  return list;
}

}  // namespace brindle::fileserver
