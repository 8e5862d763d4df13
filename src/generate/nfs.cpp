/*
 * Produces the exports text and the NFS daemon configuration text. Each NFS share that names
 * clients gets one exports line: its quoted path, then one client(options) group per client word,
 * holding the client's mode, the fixed export options and the share's squash option. The daemon
 * text pins the mountd, statd and lockd ports and enables version 3 only when hasNfs3 holds.
 */
#include "generate/nfs.h"

#include <vector>

#include "common/quote.h"
#include "common/utf8.h"
#include "generate/generated_header.h"
#include "store/protocol_table.h"

namespace brindle::fileserver {

namespace {

// The path in double quotes as exportfs reads it: a backslash and control
// characters as three octal digits, every other byte as it is.
std::string exportPath(std::string_view path) {
  std::string out = "\"";
  for (const char ch : path) {
    const auto b = static_cast<unsigned char>(ch);
    if (b == '\\' || b < 0x20 || b == 0x7F) {
      out += '\\';
      // The three digits are the byte's top two bits, its middle three bits and its low three
      // bits: a tab (9) becomes \011 and a backslash (92) becomes \134.
      out += static_cast<char>('0' + (b >> 6));
      out += static_cast<char>('0' + ((b >> 3) & 7));
      out += static_cast<char>('0' + (b & 7));
    } else {
      out += ch;
    }
  }
  out += '"';
  return out;
}

}  // namespace

Result<NfsTexts> nfs(const fsSettings& s) {
  std::string exports(kGeneratedHeader);
  for (const share& sh : s.shares) {
    const std::vector<std::string> entries = splitFields(sh.value("NFS_CLIENTS"));
    // A share that is not NFS or names no clients gets no line, and its path is not checked.
    if (!sh.isNfsShare() || entries.empty()) continue;
    const std::string& path = sh.value("PATH");
    if (auto st = checkSharePath(path); !st) return fail(st.error());

    exports += exportPath(path);
    const std::string_view squash = squashOption(sh.value("NFS_SQUASH"));
    for (const std::string& value : entries) {
      auto entry = nfsClient(value);
      // One invalid client word fails the whole result.
      if (!entry) return fail(entry.error());
      exports.append(" ").append(entry->client).append("(").append(entry->mode);
      for (std::string_view option : kExportOptions) exports.append(",").append(option);
      exports.append(",").append(squash).append(")");
    }
    exports += '\n';
  }

  std::string daemon(kGeneratedHeader);
  daemon += "[nfsd]\nvers3=";
  daemon += hasNfs3(s) ? "y" : "n";
  daemon.append("\nvers4=y\n[mountd]\nport=").append(kMountdPort);
  daemon.append("\n[statd]\nport=").append(kStatdPort).append("\noutgoing-port=").append(kStatdOutgoingPort);
  daemon.append("\n[lockd]\nport=").append(kLockdPort).append("\nudp-port=").append(kLockdPort).append("\n");
  return NfsTexts{std::move(exports), std::move(daemon)};
}

}  // namespace brindle::fileserver
