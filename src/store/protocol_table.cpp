/*
 * Lookups on the protocol table: hasNfs3 requires exactly "3,4"; findProtocol searches by exact,
 * case-sensitive word; squashOption turns any value other than "all" or "none" into root_squash.
 */
#include "store/protocol_table.h"

namespace brindle::fileserver {

bool hasNfs3(const fsSettings& s) { return s.setting("NFS_VERSIONS") == "3,4"; }

const Protocol* findProtocol(std::string_view word) {
  for (const Protocol& p : kProtocols) {
    if (p.word == word) return &p;
  }
  return nullptr;
}

std::string_view squashOption(std::string_view squash) {
  if (squash == "all") return "all_squash";
  if (squash == "none") return "no_root_squash";
  return "root_squash";
}

}  // namespace brindle::fileserver
