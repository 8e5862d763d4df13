// The live export table as `exportfs -s` lists it, and the options the
// settings want each export to show there.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "store/settings.h"

namespace brindle::fileserver {

// (path, client) -> options.
using ExportTable = std::map<std::pair<std::string, std::string>, std::vector<std::string>>;

// One line per export: the path (octal escapes undone), then one or more
// "client(option,...)" words, read as an exports file is.
ExportTable exportTable(std::string_view listing);

// The options `exportfs -s` shows for an export of the share with `mode`
// ("rw" or "ro"), the squash option that is off included.
std::vector<std::string> wantedExportOptions(const share& sh, std::string_view mode);

}  // namespace brindle::fileserver
