// Test-only program: loads the settings and sets the folder ACLs of every share.
#include "common/output.h"
#include "generate/acls.h"
#include "store/settings.h"

int main() {
  auto s = loadFS();
  Status st = s ? applyACLs(*s) : Status(std::unexpected(s.error()));
  if (!st) {
    writeErr(st.error().message() + "\n");
    return 1;
  }
  return 0;
}
