/*
 * Picks an auxiliary command by its first word and its exact word count, then hands the remaining
 * words to that command; any other shape of arguments is refused.
 */
#include "dispatch/auxiliary_command.h"

#include <iostream>

#include "common/network.h"
#include "generate/smb_conf_includes.h"
#include "host/local_networks.h"

namespace brindle::fileserver {

Status run(const std::vector<std::string>& words) {
  const size_t n = words.size();
  if (n == 4 && words[0] == "samba-includes") return updateIncludes(words[1], words[2], words[3]);
  // local-networks reads standard input and writes its answer to standard output.
  if (n == 1 && words[0] == "local-networks") return localNetworks(std::cin, std::cout);
  if (n == 2 && words[0] == "valid-network") return validNetwork(words[1]);
  return fail("invalid fileserver configuration command");
}

}  // namespace brindle::fileserver
