#include "generate/samba.h"

#include <vector>

#include "common/lines.h"
#include "common/quote.h"
#include "common/utf8.h"
#include "generate/access_sources.h"
#include "generate/acl_entries.h"
#include "generate/apple_clients.h"
#include "generate/generated_header.h"
#include "store/patterns.h"
#include "store/protocol_table.h"
#include "store/samba_syntax.h"
#include "store/share_checks.h"

namespace brindle::fileserver {

namespace {

// Samba trims white space at the end of a line and then joins a line that
// ends in a backslash with the next one, which would swallow the next
// parameter. Such a backslash carries no meaning in these values: it is left
// out with whatever white space follows it, until none ends the line.
void line(std::string& out, std::string_view name, std::string_view value) {
  for (size_t end; (end = sambaContinuation(value)) != std::string_view::npos;) value = value.substr(0, end);
  out.append("   ").append(name).append(" = ").append(value).append("\n");
}

}  // namespace

Result<SambaTexts> samba(const fsSettings& s, const std::vector<std::string>& localNetworks) {
  // Samba reads section names without regard to case.
  if (auto st = checkSambaNames(s); !st) return fail(st.error());
  std::string shares(kGeneratedHeader);
  std::string guestMapping = "Never";
  bool recycleModule = false;
  bool appleModules = false;

  for (const share& sh : s.shares) {
    if (!sh.isSambaShare()) continue;
    const std::string& path = sh.value("PATH");
    if (auto st = checkSharePath(path); !st) return fail(st.error());

    shares.append("\n[").append(sh.name).append("]\n");
    line(shares, "path", path);
    if (const std::string& comment = sh.value("COMMENT"); !comment.empty()) line(shares, "comment", comment);
    line(shares, "browseable", sh.value("BROWSEABLE") == "no" ? "no" : "yes");
    line(shares, "read only", "yes");

    const std::vector<std::string> writers = splitFields(sh.value("WRITE"));
    std::vector<std::string> valid = splitFields(sh.value("READ"));
    valid.insert(valid.end(), writers.begin(), writers.end());
    for (const std::string& word : valid) {
      if (!isValidPrincipal(word)) return fail("invalid principal " + quote(word) + " in share " + sh.name);
    }

    if (hasGuestRead(sh)) {
      line(shares, "guest ok", "yes");
      guestMapping = "Bad User";
    } else {
      line(shares, "valid users", valid.empty() ? "root" : joinWords(valid));
    }
    if (!writers.empty()) line(shares, "write list", joinWords(writers));
    line(shares, "inherit acls", "yes");
    line(shares, "create mask", "0664");
    line(shares, "directory mask", "2775");

    const bool recycle = s.hasRecycleBin(sh);
    // Apple's modules come first in the stack, the recycle bin after them.
    if (hasAppleExtensions(sh)) {
      appleModules = true;
      line(shares, "vfs objects", std::string(kAppleModules) + (recycle ? " recycle" : ""));
      for (const SambaParameter& p : kAppleShareParameters) line(shares, p.name, p.value);
      if (isTimeMachine(sh)) {
        line(shares, kTimeMachine, "yes");
        const std::string& size = sh.value("TIMEMACHINE_SIZE");
        // A file edited by hand may hold what Samba would read as no limit.
        if (auto st = checkBackupSize(size); !st) return fail("share " + sh.name + ": " + st.error().message());
        if (!size.empty()) line(shares, kTimeMachineSize, size);
      }
    } else if (recycle) {
      line(shares, "vfs objects", "recycle");
    }
    if (recycle) {
      recycleModule = true;
      line(shares, "recycle:repository", ".recycle/%U");
      line(shares, "recycle:keeptree", "yes");
      line(shares, "recycle:versions", "yes");
    }
  }

  std::string global(kGeneratedHeader);
  line(global, "workgroup", s.setting("WORKGROUP"));
  line(global, "netbios name", asciiUpper(s.setting("SERVER_NAME")).substr(0, kMaxServerName));
  line(global, "server string", "Brindle file server");
  line(global, "server min protocol", s.setting("SMB_MIN"));
  line(global, "map to guest", guestMapping);
  line(global, "disable netbios", "yes");
  line(global, "smb ports", kSamba.port);
  // Samba holds the access setting itself, with or without a firewall.
  auto hosts = hostsAllow(accessSources(s, localNetworks));
  if (!hosts) return fail(hosts.error());
  if (*hosts) line(global, "hosts allow", **hosts);
  // smbd announces itself (and its Time Machine shares) through avahi.
  line(global, "multicast dns register", s.isSettingYes("DISCOVERY") ? "yes" : "no");
  if (appleModules) {
    for (const SambaParameter& p : kAppleGlobalParameters) line(global, p.name, p.value);
  }
  return SambaTexts{std::move(global), std::move(shares), recycleModule, appleModules};
}

std::vector<std::string> parameterNames(std::string_view text) {
  std::vector<std::string> names;
  for (const std::string& line : splitLines(text)) {
    const size_t eq = line.find(" = ");
    if (!line.starts_with("#") && eq != std::string::npos) names.push_back(trimSpace(line.substr(0, eq)));
  }
  return names;
}

}  // namespace brindle::fileserver
