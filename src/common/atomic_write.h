// Replaces a file in one step: a temporary file in the same directory is
// created exclusively, given its mode, written, flushed and renamed over the
// target. The temporary file is closed and removed on every way out.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

#include "common/error.h"

Status writeFileAtomic(const std::string& path, std::string_view content, mode_t mode,
                       std::string_view tempPrefix);
