// "share-add", "share-remove", "share ... [show | set]" and the shares table.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/error.h"
#include "store/settings.h"

namespace brindle::fileserver {

Status changeShare(fsSettings& s, std::string_view action, const std::vector<std::string>& args,
                   const ApplyStep& apply);
// The shares table, one row per share under a header.
std::string sharesText(const fsSettings& s);

}  // namespace brindle::fileserver
