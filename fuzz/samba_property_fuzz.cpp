// The Samba text of any accepted share, read the way Samba reads its files
// (white space trimmed at both ends and runs of it squeezed, a line whose
// last non-blank character is a backslash joined with the next, "#" and ";"
// lines skipped), holds one section with exactly the parameters the share's
// settings give.
#include <fuzzer/FuzzedDataProvider.h>

#include <string>
#include <utility>
#include <vector>

#include "common/utf8.h"
#include "fuzz_check.h"
#include "generate/samba.h"

using namespace brindle::fileserver;

namespace {

using Params = std::vector<std::pair<std::string, std::string>>;

// The six bytes the C library's isspace accepts in the C locale; no other byte counts as white
// space here.
bool isSambaSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// Returns a copy; an input made only of white space gives an empty string.
std::string trimmed(std::string_view s) {
  while (!s.empty() && isSambaSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && isSambaSpace(s.back())) s.remove_suffix(1);
  return std::string(s);
}

// A value as Samba keeps it: trimmed, and a run of white space inside cut to
// its first character.
std::string sambaValue(std::string_view s) {
  std::string out;
  // Keeps only the first character of each white-space run, so "a", a tab, a space, "b" becomes
  // "a", the tab, "b".
  for (char c : trimmed(s)) {
    if (!(isSambaSpace(c) && !out.empty() && isSambaSpace(out.back()))) out += c;
  }
  return out;
}

struct Section {
  std::string name;
  Params params;
};

// First joins continued lines into whole lines, then sorts each line into a section header, a
// parameter or a comment.
std::vector<Section> parseSamba(std::string_view text) {
  std::vector<std::string> lines;
  std::string pending;
  bool joining = false;
  while (!text.empty()) {
    const size_t lf = text.find('\n');
    std::string line(text.substr(0, lf));
    // A last line without a line feed is taken whole and ends the loop.
    text.remove_prefix(lf == std::string_view::npos ? text.size() : lf + 1);
    // A continued line is the pending text, one space and this line trimmed: "path = /a\" then "b"
    // gives "path = /a b".
    line = joining ? pending + " " + trimmed(line) : line;
    std::string end = trimmed(line);
    joining = !end.empty() && end.back() == '\\';
    if (joining) {
      end.pop_back();
      pending = trimmed(end);
      continue;
    }
    lines.push_back(line);
  }
  // A backslash on the very last line leaves its text pending; it is kept as a line of its own.
  if (joining) lines.push_back(pending);

  std::vector<Section> sections;
  for (const std::string& raw : lines) {
    const std::string line = trimmed(raw);
    if (line.empty() || line[0] == '#' || line[0] == ';') continue;
    if (line[0] == '[') {
      const size_t close = line.find(']');
      // A header without a closing bracket takes the rest of the line as its name.
      sections.push_back({trimmed(line.substr(1, close == std::string::npos ? std::string::npos : close - 1)), {}});
      continue;
    }
    const size_t eq = line.find('=');
    check(eq != std::string::npos, "every line is a section, a parameter or a comment");
    check(!sections.empty(), "parameters stand in a section");
    // Split at the first "=", so a value may hold further "=" signs.
    sections.back().params.emplace_back(sambaValue(line.substr(0, eq)), sambaValue(line.substr(eq + 1)));
  }
  return sections;
}

// A comment is free text: white space around it, runs of white space and
// backslashes at its end may change.
std::string plainComment(std::string_view s) {
  // Drops trailing backslashes one at a time, squeezing again after each: "note", a space and two
  // backslashes ends as "note".
  std::string out = sambaValue(s);
  while (!out.empty() && out.back() == '\\') out = sambaValue(out.substr(0, out.size() - 1));
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  share sh{"s1", {}};
  sh.values["SMB"] = "yes";
  // Random bytes after "/srv/" test the quoting of paths.
  sh.values["PATH"] = "/srv/" + in.ConsumeRandomLengthString(40);
  for (const char* key : {"COMMENT", "READ", "WRITE", "GUEST", "BROWSEABLE", "RECYCLE"}) {
    if (in.ConsumeBool()) sh.values[key] = in.ConsumeRandomLengthString(40);
  }
  fsSettings s;
  s.protocols = {"smb"};
  // The global RECYCLE is sometimes "no", so both the share value and the global one are
  // exercised.
  if (in.ConsumeBool()) s.values["RECYCLE"] = "no";
  for (const auto& [key, value] : sh.values) {
    // The store never holds such values, so the run stops without checking.
    if (!isValidFieldValue(value)) return 0;  // never stored
  }
  s.shares.push_back(sh);
  auto texts = samba(s);
  // Generation may refuse a share; only accepted ones are checked.
  if (!texts) return 0;

  // Params compare as vectors, so this order is the order the generator must write them in.
  Params want;
  want.emplace_back("path", sh.value("PATH"));
  const std::string& comment = sh.value("COMMENT");
  if (!comment.empty()) want.emplace_back("comment", plainComment(comment));
  want.emplace_back("browseable", sh.value("BROWSEABLE") == "no" ? "no" : "yes");
  want.emplace_back("read only", "yes");
  std::vector<std::string> writers = splitFields(sh.value("WRITE")), valid = splitFields(sh.value("READ"));
  valid.insert(valid.end(), writers.begin(), writers.end());
  if (sh.value("GUEST") == "read") {
    want.emplace_back("guest ok", "yes");
  } else {
    // Readers first, then writers; with no names at all, "root" alone.
    want.emplace_back("valid users", valid.empty() ? "root" : joinWords(valid));
  }
  if (!writers.empty()) want.emplace_back("write list", joinWords(writers));
  want.emplace_back("inherit acls", "yes");
  want.emplace_back("create mask", "0664");
  want.emplace_back("directory mask", "2775");
  if (fallback(sh.value("RECYCLE"), s.setting("RECYCLE")) == "yes") {
    want.emplace_back("vfs objects", "recycle");
    want.emplace_back("recycle:repository", ".recycle/%U");
    want.emplace_back("recycle:keeptree", "yes");
    want.emplace_back("recycle:versions", "yes");
  }

  std::vector<Section> got = parseSamba(texts->shares);
  check(got.size() == 1 && got[0].name == "s1", "one section, named after the share");
  Params& params = got[0].params;
  for (auto& [key, value] : params) {
    // Comments on both sides go through plainComment, so trailing backslashes and white space may
    // differ.
    if (key == "comment") value = plainComment(value);
  }
  // Both lists go to stderr before the check aborts, so the crash report shows the difference.
  if (params != want) {
    for (const auto& [k, v] : params) std::fprintf(stderr, "got  %s = [%s]\n", k.c_str(), v.c_str());
    for (const auto& [k, v] : want) std::fprintf(stderr, "want %s = [%s]\n", k.c_str(), v.c_str());
  }
  check(params == want, "Samba reads exactly the parameters of the settings");
  return 0;
}
