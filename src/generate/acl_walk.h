// Sets the POSIX ACLs of a folder and of everything below it in one walk of
// the descriptor walker: each entry gets its whole access ACL (and a folder
// its default ACL) in one call, so an interrupted walk leaves every entry
// with either its old or its new ACL. Symbolic links are never followed and
// never changed. An entry's ACL is read without opening the entry (through
// the open folder that holds it); only an entry whose ACL differs is opened,
// read again and written.
#pragma once

#include <sys/types.h>

#include <map>
#include <string>
#include <vector>

#include "common/error.h"

namespace brindle::fileserver {

struct NamedEntry {
  bool group = false;  // a named group, else a named user
  id_t id = 0;
  bool write = false;  // read and write, else read only
};

struct TreeAcl {
  bool guest = false;             // everybody else may read
  std::vector<NamedEntry> named;  // in order; a later entry for the same principal wins
  // Folder path (as the walk names it: `folder` and the names below it) ->
  // principals that get x alone there, on the access ACL only, unless
  // `named` holds them (see traverse_entries.h).
  std::map<std::string, std::vector<NamedEntry>> traverse;
};

// Gives `folder` (which must not be a symbolic link, nor pass through one)
// and every entry below it the entries of `acl`:
//   - access: the owner, owning-group and mask entries come from the entry
//     itself (the owning group limited by an existing mask), "everybody else"
//     and the named entries from `acl`; read-only principals get r plus x on
//     folders and on files that stay executable for somebody, writers rw plus
//     the same x; the mask is the union of the group-class entries;
//   - default, on folders: the same principals with rx or rwx, the owner and
//     owning group copied from the folder; no default ACL without principals.
// Folders listed in `traverse` get those entries as well.
// Entries already right are not written again. Failures do not stop the walk;
// the error names the failure on the first path in sorted order and counts
// the others.
Status setTreeAcl(const std::string& folder, const TreeAcl& acl);

}  // namespace brindle::fileserver
