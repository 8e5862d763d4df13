/*
 * Parses IPv4 and IPv6 addresses and prefixes into IpAddress and IpPrefix values, and prints them
 * back. Text with no colon is taken as IPv4 and parsed by hand; anything else goes through
 * inet_pton after an optional "%zone" is split off. Prefixes are split at their last slash, and
 * zones are refused there. maskedPrefixText clears the host bits before printing.
 */
#include "common/network.h"

#include <arpa/inet.h>

#include "common/quote.h"

namespace brindle::fileserver {

namespace {

Error addressError(std::string_view text, std::string_view reason) {
  return Error("invalid IP address " + quote(text) + ": " + std::string(reason));
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Parses four dotted decimal fields 0..255 without leading zeros.
std::optional<std::string> parseV4(std::string_view s, uint8_t out[4]) {
  // Counts the fields stored so far; parsing ends once four are read.
  int field = 0;
  size_t pos = 0;
  while (true) {
    // Each field must start with a digit; an empty field or a sign fails here.
    if (pos >= s.size() || !isDigit(s[pos])) return "IPv4 field must be a decimal number";
    const size_t start = pos;
    int value = 0;
    while (pos < s.size() && isDigit(s[pos])) {
      value = value * 10 + (s[pos] - '0');
      // The check runs after each digit, so the value never grows past 2559 and cannot overflow.
      if (value > 255) return "IPv4 field has value >255";
      ++pos;
    }
    // Two or more digits starting with '0' are refused ("01"), but a lone "0" passes.
    if (pos - start > 1 && s[start] == '0') return "IPv4 field has octet with leading zero";
    out[field++] = static_cast<uint8_t>(value);
    if (field == 4) break;
    // Fields 1 to 3 must each be followed by a dot.
    if (pos >= s.size() || s[pos] != '.') return "IPv4 address too short";
    ++pos;
  }
  // Text after the fourth field (e.g. "1.2.3.4.5") is refused.
  if (pos != s.size()) return "unexpected character after IPv4 address";
  return std::nullopt;
}

// Text without a colon is taken as IPv4; `allowZone` controls whether a "%zone" is accepted on
// IPv6.
Result<IpAddress> parseAny(std::string_view text, bool allowZone) {
  if (text.empty()) return fail(addressError(text, "empty string"));
  IpAddress a;
  if (text.find(':') == std::string_view::npos) {
    uint8_t b[4];
    if (auto reason = parseV4(text, b)) return fail(addressError(text, *reason));
    a.v4 = true;
    std::copy(b, b + 4, a.bytes.begin());
    return a;
  }
  std::string_view body = text;
  const size_t percent = text.find('%');
  // The zone starts after the first '%' and runs to the end of the text.
  if (percent != std::string_view::npos) {
    if (!allowZone) return fail(addressError(text, "IPv6 zone not allowed here"));
    a.zone = std::string(text.substr(percent + 1));
    if (a.zone.empty()) return fail(addressError(text, "zone must be a non-empty string"));
    // A zone names an interface; a "/" there is a prefix written on a zoned address.
    if (a.zone.find('/') != std::string::npos) return fail(addressError(text, "IPv6 zone with a prefix length"));
    body = text.substr(0, percent);
  }
  const std::string copy(body);
  in6_addr addr;
  // inet_pton needs a NUL-terminated string, hence the copy of the view.
  if (inet_pton(AF_INET6, copy.c_str(), &addr) != 1) return fail(addressError(text, "not an IPv6 address"));
  std::copy(addr.s6_addr, addr.s6_addr + 16, a.bytes.begin());
  return a;
}

}  // namespace

Result<IpAddress> parseAddress(std::string_view text) { return parseAny(text, true); }

Result<IpPrefix> parsePrefix(std::string_view text) {
  // The last slash splits the text, so the address part is whatever comes before it.
  const size_t slash = text.rfind('/');
  if (slash == std::string_view::npos) {
    return fail(Error("invalid IP prefix " + quote(text) + ": no '/'"));
  }
  // Zones are not allowed, so "fe80::1%eth0/64" is refused.
  auto address = parseAny(text.substr(0, slash), false);
  if (!address) return fail(Error("invalid IP prefix " + quote(text) + ": " + address.error().message()));
  std::string_view len = text.substr(slash + 1);
  const int max = address->v4 ? 32 : 128;
  auto bad = [&]() { return fail(Error("invalid IP prefix " + quote(text) + ": bad bits after slash")); };
  // At most three digits keeps `bits` at 999 or less, so the sum below cannot overflow.
  if (len.empty() || len.size() > 3) return bad();
  // A leading zero is refused ("/08"), but "/0" alone is accepted.
  if (len.size() > 1 && len[0] == '0') return bad();
  int bits = 0;
  for (char c : len) {
    if (!isDigit(c)) return bad();
    bits = bits * 10 + (c - '0');
  }
  // The limit depends on the family: 32 for IPv4, 128 for IPv6.
  if (bits > max) return bad();
  return IpPrefix{*address, bits};
}

Status validNetwork(std::string_view text) {
  // Either form passes; when both fail, the address parser's error is the one returned.
  if (parsePrefix(text)) return ok();
  auto address = parseAddress(text);
  if (!address) return fail(address.error());
  return ok();
}

std::string addressText(const IpAddress& address) {
  char buf[INET6_ADDRSTRLEN];
  if (address.v4) {
    // Only the first four bytes are read for IPv4.
    inet_ntop(AF_INET, address.bytes.data(), buf, sizeof buf);
    return buf;
  }
  inet_ntop(AF_INET6, address.bytes.data(), buf, sizeof buf);
  std::string s = buf;
  if (!address.zone.empty()) s += "%" + address.zone;
  return s;
}

std::string maskedPrefixText(const IpPrefix& prefix) {
  IpAddress a = prefix.address;
  const int total = a.v4 ? 32 : 128;
  for (int bit = prefix.bits; bit < total; ++bit) {
    a.bytes[static_cast<size_t>(bit / 8)] &= static_cast<uint8_t>(~(0x80 >> (bit % 8)));
  }
  // The zone is dropped, so a masked prefix never prints one.
  a.zone.clear();
  return addressText(a) + "/" + std::to_string(prefix.bits);
}

}  // namespace brindle::fileserver
