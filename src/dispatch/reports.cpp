#include "dispatch/reports.h"

#include "accounts/listings.h"
#include "common/utf8.h"
#include "service/unit_health.h"
#include "service/units.h"
#include "store/share_commands.h"

namespace brindle::fileserver {

std::string settingsText(const fsSettings& s, bool status) {
  std::string out;
  for (const GlobalSetting& o : kGlobalSettings) {
    if (o.id.empty()) continue;
    const std::string value = s.setting(o.key);
    if (status) {
      out += padRight(std::string(o.title) + ":", 19) + " " + value + "\n";
      continue;
    }
    out.append(o.id).append("\t").append(o.title).append("\t").append(value);
    if (o.kind == SettingKind::Typed) {
      out.append("\tnumber\t").append(value).append("\tEnter ").append(o.title).append("\n");
    } else {
      out.append("\tchoice\t").append(value).append("\n");
    }
  }
  if (status) return out;
  out += "shares\tShares\t" + std::to_string(s.shares.size()) + " - edit ...\tdialog\t-\n";
  const auto samba = knownSmbAccounts();  // root's: unknown without root
  out += "users\tUsers\t" + (samba ? std::to_string(samba->size()) + " with Samba" : std::string("unknown: needs root")) +
         " - edit ...\tdialog\t-\n";
  out += "groups\tGroups\t" + std::to_string(sharingGroups().size()) + " - edit ...\tdialog\t-\n";
  out += "connections\tConnections\tshow ...\tdialog\t-\n";
  return out;
}

std::string statusText(const fsSettings& s) {
  const ServiceState st = state(s);
  std::string out = "File server: " + std::string(stateWord(st.run)) + ", " + std::string(stateWord(st.boot));
  out += " at boot\n";
  // Below the host tool's line: every unit that should run and does not.
  for (const DeadUnit& d : deadUnits(s)) out += "Not running: " + deadUnitText(d) + "\n";
  out += "\n" + settingsText(s, true);
  out += "\n" + sharesText(s);
  out += "\n" + usersText(s);
  out += "\n" + groupsText();
  return out;
}

std::string stateText(const fsSettings& s) {
  const ServiceState st = state(s);
  return std::string(stateWord(st.run)) + " " + std::string(stateWord(st.boot)) + " " +
         std::to_string(s.shares.size()) + "-shares\n";
}

}  // namespace brindle::fileserver
