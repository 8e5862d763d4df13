// Replaces a file in one step: a temporary file in the same directory is
// created exclusively, given its mode, written, flushed and moved over the
// target, and the folder is flushed too, so the new name survives a power
// cut. The temporary file is closed and removed on every way out.
//
// Temporary names carry the writer's process id, "<prefix><pid>-<random>", so
// that the debris of a killed run can be told apart from another writer's
// file in progress and removed later.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/error.h"

namespace brindle::fileserver {

// The prefixes of the module's temporary files.
inline constexpr std::string_view kFieldTempPrefix = ".brindle-fileserver-";
inline constexpr std::string_view kSambaTempPrefix = ".brindle-smb-";

// What happens when the target exists already.
enum class Existing {
  replace,  // renamed over it
  keep,     // linked into place only when absent; an existing target stays untouched
};

Status writeFileAtomic(const std::string& path, std::string_view content, mode_t mode, std::string_view tempPrefix,
                       Existing existing = Existing::replace);

// The name of a new temporary file of process `pid`.
std::string temporaryName(std::string_view prefix, pid_t pid, std::string_view suffix);
// The owning process of a temporary file name of this module, or nothing when
// the name is not one.
std::optional<pid_t> temporaryOwner(std::string_view name);

// Removes, in each folder, the temporary files of this module whose owning
// process is gone. Missing folders are skipped.
Status removeStaleTemporaries(const std::vector<std::string>& dirs);

}  // namespace brindle::fileserver
