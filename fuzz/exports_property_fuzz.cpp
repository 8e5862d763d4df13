// The exports text of any accepted set of shares holds, read the way exportfs
// reads it, exactly one export per share that is exported, for its path, with
// one client entry per configured client and the options the settings give.
#include <fuzzer/FuzzedDataProvider.h>

#include <string>
#include <vector>

#include "common/utf8.h"
#include "fuzz_check.h"
#include "generate/nfs.h"

using namespace brindle::fileserver;

namespace {

// The quoted path at the start of an exports line, octal escapes decoded;
// `rest` gets what follows it.
std::string readPath(std::string_view line, std::string_view& rest) {
  check(line.starts_with('"'), "an export begins with its quoted path");
  std::string path;
  size_t i = 1;
  for (; i < line.size() && line[i] != '"'; ++i) {
    if (line[i] == '\\') {
      check(i + 3 < line.size(), "an escape has three digits");
      path += static_cast<char>((line[i + 1] - '0') * 64 + (line[i + 2] - '0') * 8 + (line[i + 3] - '0'));
      i += 3;
    } else {
      path += line[i];
    }
  }
  check(i < line.size(), "the quoted path is closed");
  rest = line.substr(i + 1);
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  fsSettings s;
  s.protocols = {"nfs"};
  const int count = in.ConsumeIntegralInRange<int>(1, 3);
  for (int i = 0; i < count; ++i) {
    share sh{"s" + std::to_string(i), {}};
    sh.values["NFS"] = in.ConsumeBool() ? "yes" : "no";
    sh.values["PATH"] = "/srv/" + in.ConsumeRandomLengthString(30);
    sh.values["NFS_CLIENTS"] = in.ConsumeRandomLengthString(60);
    sh.values["NFS_SQUASH"] = in.ConsumeRandomLengthString(6);
    for (const auto& [key, value] : sh.values) {
      if (!isValidFieldValue(value)) return 0;  // never stored
    }
    s.shares.push_back(std::move(sh));
  }
  auto texts = nfs(s);
  if (!texts) return 0;

  std::vector<std::string> want;
  for (const share& sh : s.shares) {
    const std::vector<std::string> entries = splitFields(sh.value("NFS_CLIENTS"));
    if (sh.value("NFS") != "yes" || entries.empty()) continue;
    const std::string& squash = sh.value("NFS_SQUASH");
    const std::string squashOption = squash == "all" ? "all_squash" : squash == "none" ? "no_root_squash" : "root_squash";
    std::string line = sh.value("PATH");
    for (const std::string& entry : entries) {
      std::string client = entry, mode = "ro";
      if (entry.size() >= 3 && entry[entry.size() - 3] == ':' && (entry.ends_with("rw") || entry.ends_with("ro"))) {
        client = entry.substr(0, entry.size() - 3);
        mode = entry.substr(entry.size() - 2);
      }
      line += "\n" + client + "(" + mode + ",sync,no_subtree_check," + squashOption + ")";
    }
    want.push_back(line);
  }

  std::string_view text = texts->exports;
  std::vector<std::string> got;
  while (!text.empty()) {
    const size_t lf = text.find('\n');
    check(lf != std::string_view::npos, "every line ends with a line feed");
    const std::string_view line = text.substr(0, lf);
    text.remove_prefix(lf + 1);
    if (line.starts_with('#')) continue;
    check(!line.ends_with('\\'), "no line continues on the next");
    std::string_view rest;
    std::string found = readPath(line, rest);
    // Clients follow, separated by white space; none holds white space,
    // quotes, parentheses or a comment sign of its own.
    while (!rest.empty()) {
      check(rest.front() == ' ', "clients are separated by a space");
      rest.remove_prefix(1);
      const size_t open = rest.find('(');
      const size_t close = rest.find(')');
      check(open != std::string_view::npos && close != std::string_view::npos && open < close, "client(options)");
      const std::string_view client = rest.substr(0, open);
      check(!client.empty() && client.find_first_of(" \t\v\f\r\"#\\()") == std::string_view::npos,
            "a client is one plain word");
      found += "\n" + std::string(rest.substr(0, close + 1));
      rest.remove_prefix(close + 1);
    }
    got.push_back(found);
  }
  check(got == want, "exactly one export per exported share, with its clients and options");
  return 0;
}
