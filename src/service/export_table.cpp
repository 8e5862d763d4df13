/*
 * Builds the (path, client) to options map from an `exportfs -s` listing, and the option list the
 * settings want an NFS export of a share to show there.
 */
#include "service/export_table.h"

#include "common/utf8.h"
#include "service/exports_listing.h"
#include "store/protocol_table.h"

namespace brindle::fileserver {

ExportTable exportTable(std::string_view listing) {
  ExportTable table;
  // When a path and client repeat, the later entry's options overwrite the earlier ones.
  for (const ExportEntry& e : parseExports(std::string(listing))) table[{e.path, e.client}] = splitList(e.options);
  return table;
}

std::vector<std::string> wantedExportOptions(const share& sh, std::string_view mode) {
  const std::string& squash = sh.value("NFS_SQUASH");
  std::vector<std::string> want{std::string(mode)};
  want.insert(want.end(), kExportOptions.begin(), kExportOptions.end());
  want.emplace_back(squashOption(squash));
  // exportfs -s lists the squash option that is off as well.
  if (squash != "all") want.push_back("no_all_squash");
  return want;
}

}  // namespace brindle::fileserver
