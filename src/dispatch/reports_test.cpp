#include "dispatch/reports.h"

#include <gtest/gtest.h>

namespace brindle::fileserver {

namespace {

// The status report's settings: each offered setting under its title, the
// stored value or its default, the protocols (changed by their own action)
// left out.
TEST(Reports, StatusSettingsShowEffectiveValues) {
  fsSettings s;
  s.values = {{"SERVER_NAME", "nas"}, {"SMB_MIN", "SMB3"}, {"ACCESS", "10.0.0.0/8 192.168.1.0/24"}};
  EXPECT_EQ(settingsText(s, true),
            "Workgroup (Samba):  WORKGROUP\n"
            "Server name:        nas\n"
            "Samba minimum:      SMB3\n"
            "NFS versions:       4\n"
            "Recycle bin:        yes\n"
            "Firewall access:    10.0.0.0/8 192.168.1.0/24\n"
            "Network discovery:  yes\n");
}

}  // namespace

}  // namespace brindle::fileserver
