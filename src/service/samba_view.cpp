/*
 * Runs testparm on a file, or on text fed through stdin, and turns its verbose output into
 * sections of key-value maps. value() reads those maps, falling back to the global section.
 */
#include "service/samba_view.h"

#include "common/lines.h"
#include "common/process.h"
#include "common/utf8.h"

namespace brindle::fileserver {

namespace {

Result<SambaView> runTestparm(const std::string& path, const RunOptions& options) {
  const RunResult r = runProgram({"testparm", "-s", "-v", path}, options);
  // Combined output puts testparm's own messages into the error text.
  if (!r.status) return fail(Error::wrap("testparm: ", r.status.error(), ": " + trimSpace(r.output)));
  return parseSambaView(r.output);
}

}  // namespace

// A share's own value wins; otherwise the global value is returned, and nothing when neither has
// the key.
std::optional<std::string> SambaView::value(const std::string& section, const std::string& key) const {
  for (const std::string& s : {section, std::string("global")}) {
    auto sec = params.find(s);
    if (sec == params.end()) continue;
    auto it = sec->second.find(key);
    if (it != sec->second.end()) return it->second;
  }
  return std::nullopt;
}

SambaView parseSambaView(const std::string& output) {
  SambaView view;
  std::map<std::string, std::string>* current = nullptr;
  for (const std::string& line : splitLines(output)) {
    // A repeated section header reuses its map, so sections lists each name once, in first-seen
    // order.
    if (line.size() > 2 && line.front() == '[' && line.back() == ']') {
      const std::string name = line.substr(1, line.size() - 2);
      if (!view.params.contains(name)) view.sections.push_back(name);
      current = &view.params[name];
    } else if (current != nullptr && line.starts_with('\t')) {
      const size_t eq = line.find(" = ");
      if (eq != std::string::npos) {
        (*current)[line.substr(1, eq - 1)] = line.substr(eq + 3);
      } else if (line.ends_with(" =")) {
        (*current)[line.substr(1, line.size() - 3)] = "";
      }
    }
  }
  return view;
}

Result<SambaView> sambaView(const std::string& path) {
  RunOptions options;
  options.output = RunOptions::Output::Combined;
  return runTestparm(path, options);
}

Result<SambaView> sambaViewOfText(const std::string& text) {
  RunOptions options;
  options.output = RunOptions::Output::Combined;
  options.input = RunOptions::Input::Bytes;
  options.inputBytes = text;
  return runTestparm("/dev/stdin", options);
}

}  // namespace brindle::fileserver
