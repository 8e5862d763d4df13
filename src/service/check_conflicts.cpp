// Overlaps in `check`: shares on the same folder or inside one another, and
// READ users whom a WRITE group includes.
#include "service/check_areas.h"

#include <algorithm>

#include "common/files.h"
#include "common/lines.h"
#include "common/utf8.h"
#include "host/principal.h"
#include "store/share_folder.h"

namespace brindle::fileserver {

// Two passes, folder overlaps and then READ users reached by a WRITE group, add warnings. A single
// pass line is added only when neither pass found anything.
void checkConflicts(Findings& f, const fsSettings& s, AccountLookup& accounts) {
  size_t found = 0;
  std::vector<std::pair<const share*, std::string>> folders;
  for (const share& sh : s.shares) {
    // A share whose PATH gives no folder from shareFolder takes no part in the overlap pass.
    if (auto folder = shareFolder(sh.value("PATH"))) folders.emplace_back(&sh, *folder);
  }
  // Visits every ordered pair of folders. A shared folder is reported only for i < j, on the
  // earlier share, and containment is tested with b's folder inside a's.
  for (size_t i = 0; i < folders.size(); ++i) {
    for (size_t j = 0; j < folders.size(); ++j) {
      const auto& [a, pa] = folders[i];
      const auto& [b, pb] = folders[j];
      if (i < j && pa == pb) {
        ++found;
        f.warned(shareSubject(a->name), "same folder " + pa + " as share " + b->name);
      } else if (isInsideFolder(pb, pa)) {
        ++found;
        f.warned(shareSubject(b->name), "folder " + pb + " lies inside share " + a->name + " (" + pa + ")");
      }
    }
  }
  for (const share& sh : s.shares) {
    const std::vector<std::string> writers = splitFields(sh.value("WRITE"));
    for (const std::string& reader : splitFields(sh.value("READ"))) {
      // Groups in READ, and users also named in WRITE, are skipped; only a plain reader who does
      // not write is compared.
      if (principal(reader).group || std::find(writers.begin(), writers.end(), reader) != writers.end()) continue;
      const auto user = accounts.user(reader);
      if (!user) continue;
      // The reader's group ids are fetched once. Each group writer is then matched against them by
      // gid, and a writer group that does not resolve is skipped.
      const std::vector<gid_t> gids = accounts.groupIds(*user);
      for (const std::string& writer : writers) {
        const Principal w = principal(writer);
        if (!w.group) continue;
        const auto group = accounts.group(w.name);
        if (!group || std::find(gids.begin(), gids.end(), group->gid) == gids.end()) continue;
        ++found;
        f.warned(shareSubject(sh.name), "user " + reader + " is in READ and in group " + writer +
                                     " of WRITE: read only on disk (the named entry wins), though Samba lets them write");
      }
    }
  }
  // found counts the warnings of both passes.
  if (found == 0) f.passed("shares", "no shared folder overlaps another, no READ user in a WRITE group");
}

}  // namespace brindle::fileserver
