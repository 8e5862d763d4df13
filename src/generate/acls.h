// POSIX ACLs of every share folder: one in-process walk per share, outermost
// folders first, skipping the shares whose entries cannot have changed.
#pragma once

#include <string>

#include "common/error.h"
#include "store/settings.h"

namespace brindle::fileserver {

enum class AclPass {
  changed,  // walk only the shares whose inputs differ from their record
  all,      // walk every share, repairing changes made by hand
};

Status applyACLs(const fsSettings& s, AclPass pass = AclPass::changed);
// The same with another records file.
Status applyACLsWith(const fsSettings& s, AclPass pass, const std::string& recordFile);

}  // namespace brindle::fileserver
