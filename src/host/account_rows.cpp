/*
 * Runs an account tool with its arguments, keeps only what it printed on standard output, and
 * splits that into rows of colon-separated fields, one row per non-empty line; getentRows puts the
 * database name before the keys.
 */
#include "host/account_rows.h"

#include "common/process.h"
#include "common/utf8.h"

namespace brindle::fileserver {

std::vector<Row> accountRows(const std::string& tool, const std::vector<std::string>& args) {
  std::vector<std::string> argv{tool};
  argv.insert(argv.end(), args.begin(), args.end());
  RunOptions options;
  options.output = RunOptions::Output::Stdout;
  // A failing or missing tool counts only with what it printed.
  const std::string output = trimSpace(runProgram(argv, options).output);

  std::vector<Row> rows;
  std::string_view rest = output;
  while (!rest.empty()) {
    const size_t nl = rest.find('\n');
    const std::string_view line = rest.substr(0, nl);
    rest = nl == std::string_view::npos ? std::string_view{} : rest.substr(nl + 1);
    if (line.empty()) continue;
    Row row;
    size_t start = 0;
    while (true) {
      // "a::b" gives three fields, the middle one empty; when no colon is left, the last field
      // runs to the end of the line.
      const size_t colon = line.find(':', start);
      row.emplace_back(line.substr(start, colon - start));
      if (colon == std::string_view::npos) break;
      start = colon + 1;
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

std::vector<Row> getentRows(std::string_view database, const std::vector<std::string>& keys) {
  std::vector<std::string> args{std::string(database)};
  args.insert(args.end(), keys.begin(), keys.end());
  return accountRows("getent", args);  // exit status 2 when a key is unknown
}

}  // namespace brindle::fileserver
