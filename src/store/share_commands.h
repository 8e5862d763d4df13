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
// Whether the arguments of "share" ask to show one: "<name>" or "<name> show".
bool isShowShare(const std::vector<std::string>& args);
// Every key of the share and its value, one line each in file order.
Result<std::string> shareText(const fsSettings& s, const std::string& name);
// The shares table, one row per share under a header.
std::string sharesText(const fsSettings& s);

}  // namespace brindle::fileserver
