// "share-add", "share-remove", "share ... [show | set]" and the shares table.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/error.h"
#include "store/settings.h"

namespace brindle::fileserver {

// Asked before a share's READ or WRITE changes, with the share as it would
// be, holding only the list being set; a failure refuses the change before
// anything is written.
using ShareVet = std::function<Status(const fsSettings&, const share&)>;

Status changeShare(fsSettings& s, std::string_view action, const std::vector<std::string>& args,
                   const ApplyStep& apply, const ShareVet& vet = {});
void listShares(const fsSettings& s);

}  // namespace brindle::fileserver
