/*
 * Checks the choice of a Wi-Fi address on made-up interface lists, then queries the real machine
 * once, where the outcome cannot be known.
 */
#include <gtest/gtest.h>

#include "platform/network/LinuxNetworkInfo.h"

namespace velqor::platform {
namespace {

using Interface = LinuxNetworkInfo::Interface;

TEST(LinuxNetworkInfoTest, PicksTheFirstIPv4OfAWifiInterfaceThatIsUp) {
    const Interface wired{"eth0", false, true, {"10.0.0.2"}};
    const Interface wifiDown{"wlan1", true, false, {"192.168.5.9"}};
    const Interface wifiNoV4{"wlan2", true, true, {}};
    const Interface wifi{"wlan0", true, true, {"192.168.1.23", "192.168.1.24"}};

    // The first three each miss one condition: not Wi-Fi, not up, no address. Of wlan0's two
    // addresses the first is taken.
    EXPECT_EQ(LinuxNetworkInfo::pick({wired, wifiDown, wifiNoV4, wifi}), "192.168.1.23");
    EXPECT_EQ(LinuxNetworkInfo::pick({wired, wifiDown, wifiNoV4}), std::nullopt);
    EXPECT_EQ(LinuxNetworkInfo::pick({}), std::nullopt);
}

TEST(LinuxNetworkInfoTest, ReadingTheMachineNeverFails) {
    LinuxNetworkInfo info;
    const auto address = info.wifiIPv4();
    // A machine without Wi-Fi is a valid result.
    if (address) {
        EXPECT_FALSE(address->isEmpty());
    }
}

}  // namespace
}  // namespace velqor::platform
