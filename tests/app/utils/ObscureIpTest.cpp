#include <gtest/gtest.h>

#include "utils/ObscureIp.h"

namespace velqor {
namespace {

TEST(ObscureIp, MasksAddresses) {
    struct Case {
        const char* address;
        const char* masked;
    };
    for (const auto& c :
         {Case{"192.168.1.10", "192.*.*.10"}, Case{"1.2.3.4.5", "1.*.*.5"}, Case{"a.b", "a.*.*.b"},
          Case{"10.", "10.*.*."}, Case{"fe80:abc:1", "fe80:***:*"},
          Case{"2001:db8::ff00:42", "2001:***::****:**"}, Case{"::1", "::*"},
          // A dotted text wins over colons (an IPv4-mapped address).
          Case{"::ffff:1.2.3.4", "::ffff:1.*.*.4"}, Case{"", "*.*.*.*"},
          Case{"localhost", "*.*.*.*"}}) {
        EXPECT_EQ(obscureIp(QString::fromLatin1(c.address)).toStdString(), c.masked) << c.address;
    }
}

}  // namespace
}  // namespace velqor
