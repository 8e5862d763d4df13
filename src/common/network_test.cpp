/*
 * Tests the network text checks: validNetwork accepts prefixes, single addresses and scoped IPv6
 * addresses, and refuses malformed text with an error that quotes it. maskedPrefixText clears the
 * host bits of parsed prefixes.
 */
#include "common/network.h"

#include <gtest/gtest.h>

namespace brindle::fileserver {

TEST(ValidNetwork, AcceptsPrefixesAndAddresses) {
  for (const char* text : {"10.0.0.0/24", "10.0.0.5/24", "10.0.0.5", "0.0.0.0/0", "255.255.255.255/32", "fe80::1%eth0",
                           "2001:db8::/32", "::1", "::/0", "2001:db8::1/128", "::ffff:10.0.0.1"}) {
    EXPECT_TRUE(validNetwork(text)) << text;
  }
}

TEST(ValidNetwork, RefusesMalformedText) {
  // Refused cases include a leading zero in an octet or in a prefix length, a zone on IPv4 or on a
  // prefix, an empty zone, and surrounding spaces.
  for (const char* text : {"", "10.0.0.0/33", "010.0.0.1", "10.0.0.0/024", "10.0.0.0/", "10.0.0.0/+8", "10.0.0",
                           "10.0.0.256", "10.0.0.1%eth0", "fe80::1%eth0/64", "fe80::1%", "2001:db8::/129", "host",
                           "10.0.0.0/24 ", " 10.0.0.1", "1.2.3.4.5", "::1::2"}) {
    EXPECT_FALSE(validNetwork(text)) << "text: " << text;
  }
}

TEST(ValidNetwork, ErrorNamesTheText) {
  auto s = validNetwork("010.0.0.1");
  ASSERT_FALSE(s);
  EXPECT_NE(s.error().message().find("\"010.0.0.1\""), std::string::npos) << s.error().message();
}

TEST(MaskedPrefix, ClearsHostBits) {
  const struct {
    const char *in, *want;
  } cases[] = {
      {"192.168.1.10/24", "192.168.1.0/24"},
      {"10.1.2.3/8", "10.0.0.0/8"},
      {"10.1.2.3/32", "10.1.2.3/32"},
      {"172.16.255.1/12", "172.16.0.0/12"},
      {"10.1.2.3/0", "0.0.0.0/0"},
      {"2001:db8::1/64", "2001:db8::/64"},
  };
  for (const auto& c : cases) {
    auto p = parsePrefix(c.in);
    ASSERT_TRUE(p) << c.in;
    EXPECT_EQ(maskedPrefixText(*p), c.want);
  }
}

}  // namespace brindle::fileserver
