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
// Whether the arguments of "share" ask to show one: "<name>" or "<name> show".
bool isShowShare(const std::vector<std::string>& args);
// Every key of the share and its value, one line each in file order.
Result<std::string> shareText(const fsSettings& s, const std::string& name);
// The shares table, one row per share under a header.
std::string sharesText(const fsSettings& s);
// Principals must name existing users and groups; returns them one space apart.
Result<std::string> checkPrincipals(const std::string& value);

}  // namespace brindle::fileserver
