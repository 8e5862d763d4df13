// The two Samba texts: the part read inside [global] and the share sections.
#pragma once

#include <string>

#include "common/error.h"
#include "store/settings.h"

namespace brindle::fileserver {

struct SambaTexts {
  std::string global;
  std::string shares;
  bool recycle = false;  // some share loads Samba's recycle module
  bool apple = false;    // some share loads Apple's extensions (catia, fruit, streams_xattr)
};

Result<SambaTexts> samba(const fsSettings& s);

}  // namespace brindle::fileserver
