// Test-only program: loads the settings and sets the folder ACLs of the
// shares; with the argument "all" every share, else the changed ones.
#include <string_view>

#include "common/output.h"
#include "generate/acls.h"
#include "store/settings.h"

using namespace brindle::fileserver;

int main(int argc, char** argv) {
  const AclPass pass = argc > 1 && std::string_view(argv[1]) == "all" ? AclPass::all : AclPass::changed;
  auto s = loadFS();
  Status st = s ? applyACLs(*s, pass) : Status(std::unexpected(s.error()));
  if (!st) {
    writeErr(st.error().message() + "\n");
    return 1;
  }
  return 0;
}
