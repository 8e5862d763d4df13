/*
 * Writes the settings rows, the status report and the one-line state to standard output, built
 * from the loaded settings and the service state. printStatus reuses printSettings in its status
 * form, then lists shares, users and groups with a blank line between sections.
 */
#include "dispatch/reports.h"

#include "accounts/listings.h"
#include "common/output.h"
#include "common/utf8.h"
#include "service/units.h"
#include "store/share_commands.h"

namespace brindle::fileserver {

void printSettings(const fsSettings& s, bool status) {
  std::string out;
  for (const GlobalSetting& o : kGlobalSettings) {
    // Settings without an id are not offered, so they get no row.
    if (o.id.empty()) continue;
    const std::string value = s.setting(o.key);
    if (status) {
      // Padding the title and colon to 19 columns and adding a space puts each value at column 21;
      // for example, "Server name:" (12 characters) gets seven spaces plus one.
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
  // The status form stops here, without the four dialog rows below.
  if (status) {
    writeOut(out);
    return;
  }
  out += "shares\tShares\t" + std::to_string(s.shares.size()) + " - edit ...\tdialog\t-\n";
  const auto samba = knownSmbAccounts();  // root's: unknown without root
  // The users row gives the Samba account count, or says that root is needed when the accounts
  // cannot be read.
  out += "users\tUsers\t" + (samba ? std::to_string(samba->size()) + " with Samba" : std::string("unknown: needs root")) +
         " - edit ...\tdialog\t-\n";
  out += "groups\tGroups\t" + std::to_string(sharingGroups().size()) + " - edit ...\tdialog\t-\n";
  out += "connections\tConnections\tshow ...\tdialog\t-\n";
  writeOut(out);
}

void printStatus(const fsSettings& s) {
  const ServiceState st = state(s);
  writeOut("File server: " + st.run + ", " + st.boot + " at boot\n\n");
  printSettings(s, true);
  writeOut("\n");
  listShares(s);
  writeOut("\n");
  printUsers(s);
  writeOut("\n");
  printGroups();
}

void printState(const fsSettings& s) {
  const ServiceState st = state(s);
  // For example, "<run> <boot> 3-shares" for three shares.
  writeOut(st.run + " " + st.boot + " " + std::to_string(s.shares.size()) + "-shares\n");
}

}  // namespace brindle::fileserver
