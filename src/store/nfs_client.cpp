#include "store/nfs_client.h"

#include "common/network.h"
#include "common/quote.h"
#include "store/patterns.h"

namespace brindle::fileserver {

namespace {

// exportfs reads a client up to "(" or white space and takes what follows
// as its options, and it drops the whole file for a client longer than it
// can hold. So an address may carry a zone only when that names an interface
// (at most 15 letters, digits, "_", "." or "-"), and a host-name pattern may
// be as long as a DNS name.
constexpr size_t kMaxHostName = 253;
constexpr size_t kMaxZone = 15;

bool isZoneName(std::string_view zone) {
  if (zone.empty() || zone.size() > kMaxZone) return false;
  for (const char c : zone) {
    const bool alnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (!alnum && c != '_' && c != '.' && c != '-') return false;
  }
  return true;
}

bool isExportsClient(std::string_view client) {
  if (validNetwork(client)) {
    const size_t percent = client.find('%');
    return percent == std::string_view::npos || isZoneName(client.substr(percent + 1));
  }
  return client.size() <= kMaxHostName && nfsClientName(client);
}

}  // namespace

Result<NfsClientEntry> nfsClient(std::string_view value) {
  NfsClientEntry entry{std::string(value), "ro"};
  for (std::string_view mode : {"rw", "ro"}) {
    if (value.size() >= 3 && value.ends_with(mode) && value[value.size() - 3] == ':') {
      entry.client = std::string(value.substr(0, value.size() - 3));
      entry.mode = std::string(mode);
      break;
    }
  }
  if (isExportsClient(entry.client)) return entry;
  return fail("invalid NFS client " + quote(entry.client));
}

}  // namespace brindle::fileserver
