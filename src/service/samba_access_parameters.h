// The Samba parameters that decide who reaches a share's data and as whom:
// `check` compares each of them, as testparm reads them for the share, with
// what the generated configuration gives, and with them every option of a
// VFS module ("module:option").
#pragma once

#include <span>
#include <string_view>

namespace brindle::fileserver {

struct AccessParameter {
  std::string_view name;  // as testparm prints it
  std::string_view reason;
};

std::span<const AccessParameter> accessParameters();

}  // namespace brindle::fileserver
