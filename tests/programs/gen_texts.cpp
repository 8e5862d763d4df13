// Test-only program: loads the settings and writes the generated texts to the
// files named on the command line, all texts generated before any is written.
// Usage: gen_texts GLOBAL SHARES EXPORTS NFSCONF RULES ("-" skips a text; a
// skipped firewall text is not generated, so no `ip` is run for it).
#include <string>
#include <vector>

#include "common/output.h"
#include "generate/firewall.h"
#include "generate/nfs.h"
#include "generate/samba.h"
#include "host/local_networks.h"
#include "store/field_file.h"
#include "store/settings.h"

using namespace brindle::fileserver;

namespace {

Status generate(const std::vector<std::string>& paths) {
  auto s = loadFS();
  if (!s) return fail(s.error());
  auto smb = samba(*s);
  if (!smb) return fail(smb.error());
  auto exports = nfs(*s);
  if (!exports) return fail(exports.error());
  std::string rules;
  if (paths[4] != "-") {
    std::vector<std::string> local;
    if (s->setting("ACCESS") == "local") {
      auto networks = getLocalNetworks();
      if (!networks) return fail(networks.error());
      local = std::move(*networks);
    }
    auto r = firewall(*s, local);
    if (!r) return fail(r.error());
    rules = std::move(*r);
  }
  const std::string* texts[] = {&smb->global, &smb->shares, &exports->exports, &exports->daemon, &rules};
  for (size_t i = 0; i < paths.size(); ++i) {
    if (paths[i] == "-") continue;
    if (auto st = writeGenerated(paths[i], *texts[i]); !st) return st;
  }
  return ok();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 6) {
    writeErr("usage: gen_texts GLOBAL SHARES EXPORTS NFSCONF RULES\n");
    return 2;
  }
  const Status st = generate(std::vector<std::string>(argv + 1, argv + argc));
  if (!st) {
    writeErr(st.error().message() + "\n");
    return 1;
  }
  return 0;
}
