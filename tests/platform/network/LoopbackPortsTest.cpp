#include <gtest/gtest.h>

#include "platform/network/LoopbackPorts.h"

namespace velqor {
namespace {

TEST(LoopbackPorts, AnOverrideCountsOnlyWhenItIsAPort) {
    const struct {
        const char* value;
        quint16 port;
    } cases[] = {
        {"", 17078},      {"41234", 41234}, {" 41234\n", 41234},    {"1", 1},
        {"65535", 65535}, {"0", 17078},     {"65536", 17078},       {"-5", 17078},
        {"12ab", 17078},  {"0x50", 17078},  {"99999999999", 17078},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LoopbackPorts::parse(c.value, LoopbackPorts::defaultCorePort), c.port)
            << '"' << c.value << '"';
    }
}

TEST(LoopbackPorts, EachServiceReadsItsOwnVariable) {
    const QByteArray core = qgetenv(LoopbackPorts::coreVariable);
    const QByteArray helper = qgetenv(LoopbackPorts::helperVariable);
    qputenv(LoopbackPorts::coreVariable, "40001");
    qputenv(LoopbackPorts::helperVariable, "40002");
    EXPECT_EQ(LoopbackPorts::core(), 40001);
    EXPECT_EQ(LoopbackPorts::helper(), 40002);
    qunsetenv(LoopbackPorts::coreVariable);
    qunsetenv(LoopbackPorts::helperVariable);
    EXPECT_EQ(LoopbackPorts::core(), 17078);
    EXPECT_EQ(LoopbackPorts::helper(), 18020);
    qputenv(LoopbackPorts::coreVariable, core);
    qputenv(LoopbackPorts::helperVariable, helper);
}

}  // namespace
}  // namespace velqor
