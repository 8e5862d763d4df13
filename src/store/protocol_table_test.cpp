/*
 * Tests the protocol table: each fixed NFS version 3 daemon port falls inside some firewall entry,
 * and word lookup and squash mapping give the expected results.
 */
#include "store/protocol_table.h"

#include <gtest/gtest.h>

#include <charconv>
#include <string>

namespace brindle::fileserver {

namespace {

// Whether a firewall port entry ("111" or "32765:32768") takes `port`.
bool isOpening(std::string_view entry, std::string_view port) {
  const size_t colon = entry.find(':');
  // A single port is a range with equal ends: "111" gives 111 to 111, and "32765:32768" gives
  // 32765 to 32768.
  const std::string_view low = entry.substr(0, colon), high = colon == entry.npos ? low : entry.substr(colon + 1);
  int p = 0, lo = 0, hi = 0;
  // from_chars leaves the value untouched on failure, so text that does not parse reads as 0.
  std::from_chars(port.data(), port.data() + port.size(), p);
  std::from_chars(low.data(), low.data() + low.size(), lo);
  std::from_chars(high.data(), high.data() + high.size(), hi);
  return lo <= p && p <= hi;
}

TEST(ProtocolTable, FirewallOpensEveryFixedNfsPort) {
  for (std::string_view port : {kMountdPort, kStatdPort, kStatdOutgoingPort, kLockdPort}) {
    bool open = false;
    for (std::string_view entry : kNfs3FirewallPorts) open = open || isOpening(entry, port);
    EXPECT_TRUE(open) << port;
  }
}

TEST(ProtocolTable, WordsAndSquashOptions) {
  EXPECT_EQ(findProtocol("smb")->unit, "smbd");
  EXPECT_EQ(findProtocol("nfs")->unit, "nfs-server");
  EXPECT_EQ(findProtocol("SMB"), nullptr);
  EXPECT_EQ(findProtocol(""), nullptr);
  EXPECT_EQ(squashOption("all"), "all_squash");
  EXPECT_EQ(squashOption("none"), "no_root_squash");
  EXPECT_EQ(squashOption("root"), "root_squash");
  EXPECT_EQ(squashOption(""), "root_squash");
}

}  // namespace

}  // namespace brindle::fileserver
