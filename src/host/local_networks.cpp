/*
 * Turns the one-line-per-address output of `ip -o -4 addr` into a list of IPv4 networks.
 * filterLocalNetworks splits the text into lines and refuses any line over kMaxLine. addNetwork
 * keeps the masked prefix of each inet line whose interface is not ignored, and a std::set drops
 * duplicates and sorts as text. localNetworks reads the whole stream before filtering, so an
 * overlong line fails before anything is written. getLocalNetworks feeds the filter the output of
 * running ip.
 */
#include "host/local_networks.h"

#include <cstdio>
#include <iostream>
#include <set>

#include "common/lines.h"
#include "common/network.h"
#include "common/process.h"
#include "common/utf8.h"

namespace brindle::fileserver {

namespace {

constexpr size_t kMaxLine = 64 * 1024;

// Interfaces of containers, bridges and tunnels do not count as local networks.
bool isIgnoredInterface(std::string_view name) {
  for (std::string_view prefix : {"docker", "br-", "veth", "lxcbr", "wg"}) {
    if (name.starts_with(prefix)) return true;
  }
  return false;
}

void addNetwork(std::string_view line, std::set<std::string>& networks) {
  const std::vector<std::string> fields = splitFields(line);
  // Field 1 is the interface, field 2 the family word and field 3 the address with its prefix
  // length; shorter lines and other families are skipped.
  if (fields.size() < 4 || fields[2] != "inet" || isIgnoredInterface(fields[1])) return;
  auto prefix = parsePrefix(fields[3]);
  if (!prefix || !prefix->address.v4) return;
  networks.insert(maskedPrefixText(*prefix));
}

// std::cin over stdio reports a failed read as a plain end of input; the
// stdio error flag tells the two apart.
bool hasInputError(std::istream& input) {
  if (input.bad()) return true;
  return input.rdbuf() == std::cin.rdbuf() && std::ferror(stdin) != 0;
}

}  // namespace

Result<std::vector<std::string>> filterLocalNetworks(std::string_view text) {
  std::set<std::string> networks;
  for (const std::string& line : splitLines(text)) {
    // A line of exactly 65536 bytes still passes; one byte more fails the whole input.
    if (line.size() > kMaxLine) return fail("read local networks: line longer than 65536 bytes");
    addNetwork(line, networks);
  }
  return std::vector<std::string>(networks.begin(), networks.end());
}

Status localNetworks(std::istream& input, std::ostream& output) {
  std::string text;
  char buf[8192];
  while (input) {
    input.read(buf, sizeof buf);
    // gcount also covers the last, partial read that sets eof.
    text.append(buf, static_cast<size_t>(input.gcount()));
  }
  if (hasInputError(input)) return fail("read local networks: input error");
  auto networks = filterLocalNetworks(text);
  if (!networks) return fail(networks.error());
  for (const std::string& network : *networks) {
    output << network << '\n';
    if (!output) break;
  }
  output.flush();
  if (!output) return fail("write local networks: output error");
  return ok();
}

Result<std::vector<std::string>> getLocalNetworks() {
  RunOptions options;
  options.output = RunOptions::Output::Stdout;
  RunResult run = runProgram({"ip", "-o", "-4", "addr", "show", "scope", "global"}, options);
  if (!run.status) return fail(Error::wrap("ip: ", run.status.error()));
  return filterLocalNetworks(run.output);
}

}  // namespace brindle::fileserver
