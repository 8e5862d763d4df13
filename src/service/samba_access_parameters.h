// The Samba parameters that decide who reaches a share's data and as whom:
// `check` compares each of them, as testparm reads them for the share, with
// what the generated configuration gives.
#pragma once

#include <span>
#include <string_view>

namespace brindle::fileserver {

struct AccessParameter {
  std::string_view name;  // as testparm prints it
  std::string_view reason;
};

std::span<const AccessParameter> accessParameters();

// Whether `check` compares the parameter: one of the table, or an option of
// a VFS module ("module:option").
bool isAccessParameter(std::string_view name);

}  // namespace brindle::fileserver
