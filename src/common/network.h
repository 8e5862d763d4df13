// IP addresses and prefixes as text: the valid-network check and the
// clearing of host bits for local networks.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/error.h"

namespace brindle::fileserver {

struct IpAddress {
  bool v4 = false;
  std::array<uint8_t, 16> bytes{};  // IPv4 uses the first four
  std::string zone;                 // IPv6 only
};

struct IpPrefix {
  IpAddress address;
  int bits = 0;
};

// An IPv4 address in dotted-decimal form (no leading zeros) or an IPv6 address
// in standard text form; IPv6 may carry a zone suffix.
Result<IpAddress> parseAddress(std::string_view text);
// An address without zone, "/", and a prefix length (no sign, no leading zero).
Result<IpPrefix> parsePrefix(std::string_view text);

// Accepted when the text is an IP prefix or, failing that, a single address;
// the error is that of the single-address attempt.
Status validNetwork(std::string_view text);

// The prefix with all host bits cleared, as "a.b.c.d/n" or IPv6 text.
std::string maskedPrefixText(const IpPrefix& prefix);
std::string addressText(const IpAddress& address);

}  // namespace brindle::fileserver
