/*
 * Walks from a share's folder up to "/" and, for each READ or WRITE principal, asks each folder on
 * the way that no other kept share holds whether its ACL grants execute. The result is one
 * sentence for each stopped principal, with a setfacl command that would let it pass.
 * checkReachable turns those sentences into errors, so that a change to READ or WRITE can be
 * refused.
 */
#include "service/reach.h"

#include <sys/stat.h>

#include <algorithm>

#include "common/files.h"
#include "common/quote.h"
#include "generate/acl_entries.h"
#include "host/posix_acl.h"
#include "store/share_folder.h"

namespace brindle::fileserver {

namespace {

// A word for a shell command line.
std::string shellWord(const std::string& text) {
  // A word made only of these characters is printed bare. Anything else, the empty word included,
  // is single-quoted, with each ' written as '\'', so "a b" becomes 'a b'.
  if (!text.empty() && text.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789/._-+@:,") ==
                           std::string::npos) {
    return text;
  }
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

struct Who {
  // A uid of -1 matches no user entry, so a group is judged as a member whom only group and other
  // entries can match.
  uid_t uid = static_cast<uid_t>(-1);  // no user: a member of a group matched by nothing else
  std::vector<gid_t> gids;
};

}  // namespace

std::vector<std::string> unreachable(const fsSettings& s, const share& sh, AccountLookup& accounts) {
  auto folder = shareFolder(sh.value("PATH"));
  auto grants = aclGrants(sh);
  // A share whose folder or grants cannot be worked out gives no sentences.
  if (!folder || !grants) return {};
  std::vector<std::string> kept;  // folders of the other shares
  for (const share& other : s.shares) {
    if (other.name == sh.name) continue;
    if (auto f = shareFolder(other.value("PATH"))) kept.push_back(*f);
  }
  std::vector<std::string> out;
  std::vector<std::string> seen;
  for (const AclGrant& g : *grants) {
    const std::string word = g.principal.word();
    // Each principal is checked once, even when it is named in both READ and WRITE.
    if (std::find(seen.begin(), seen.end(), word) != seen.end()) continue;
    seen.push_back(word);
    Who who;
    if (g.principal.group) {
      const auto group = accounts.group(g.principal.name);
      if (!group) continue;
      who.gids = {group->gid};
    } else {
      const auto user = accounts.user(g.principal.name);
      // Accounts that do not exist are skipped, and so is root.
      if (!user || user->uid == 0) continue;
      who.uid = user->uid;
      who.gids = accounts.groupIds(*user);
    }
    // Starts at the parent, since the share folder itself is not on the way; /srv/docs checks /srv
    // and then /.
    for (std::string dir = dirName(*folder); dir != *folder; dir = dirName(dir)) {
      const bool heldByShare =
          std::any_of(kept.begin(), kept.end(), [&](const std::string& k) { return isSameOrInside(dir, k); });
      struct stat st;
      auto acl = heldByShare ? Result<PosixAcl>(PosixAcl{}) : readAcl(dir);
      // A folder whose ACL or owner cannot be read is passed over rather than counted as a stop.
      if (!heldByShare && acl && ::stat(dir.c_str(), &st) == 0) {
        const AclDecision d = decideAccess(*acl, st.st_uid, st.st_gid, who.uid, who.gids, acl_perm::kExecute);
        if (!d.granted) {
          const std::string name = g.principal.name;
          const std::string whom = g.principal.group ? "members of group " + quote(name) : quote(name);
          out.push_back(std::string(g.principal.kind()) + " " + quote(name) + " cannot reach " + *folder + ": " + dir +
                        " does not let " + whom + " pass; grant it with: setfacl -m " +
                        (g.principal.group ? "g:" : "u:") + shellWord(name) + ":x " + shellWord(dir));
          // Only the first stopping folder, the one nearest the share, is reported for each
          // principal.
          break;
        }
      }
      if (dir == "/") break;
    }
  }
  return out;
}

Status checkReachable(const fsSettings& s, const share& changed) {
  AccountLookup accounts;
  const std::vector<std::string> stopped = unreachable(s, changed, accounts);
  if (stopped.empty()) return ok();
  ErrorList errors;
  for (const std::string& line : stopped) errors.add(Error(line));
  return errors.result();
}

}  // namespace brindle::fileserver
