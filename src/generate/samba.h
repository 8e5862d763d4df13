// The two Samba texts: the part read inside [global] and the share sections.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/error.h"
#include "store/settings.h"

namespace brindle::fileserver {

struct SambaTexts {
  std::string global;
  std::string shares;
  bool recycle = false;  // some share loads Samba's recycle module
  bool apple = false;    // some share loads Apple's extensions (catia, fruit, streams_xattr)
};

// `localNetworks` are the hosts Samba allows when access is "local".
Result<SambaTexts> samba(const fsSettings& s, const std::vector<std::string>& localNetworks = {});

// The parameter names of a generated text, in order; comment lines and
// section headers have none.
std::vector<std::string> parameterNames(std::string_view text);

}  // namespace brindle::fileserver
