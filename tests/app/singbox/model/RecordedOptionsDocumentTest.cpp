/*
 * Checks the options reader and writer against one recorded document. The text is parsed, read
 * into typed options, checked field by field and written back, and the result has to equal the
 * recording byte for byte. The field checks are needed beside the round trip, which would also
 * pass if reader and writer mixed up the same two fields.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "singbox/model/SingboxConfigOption.h"
#include "support/TestFiles.h"

using namespace velqor;
using velqor::testing::readAll;
using velqor::testing::recordedInput;

// An options document as the core received it (compact JSON text), read by
// the real reader and written back by the real writer.
TEST(RecordedOptionsDocument, ReadsAndWritesBackTheSameText) {
    // A file may end in a line break, which the writer does not add; left in, it would fail the
    // byte comparison below.
    const QByteArray text =
        readAll(recordedInput(QStringLiteral("options/options-document.json"))).trimmed();
    ASSERT_FALSE(text.isEmpty());
    const auto read =
        SingboxConfigOption::fromJson(nlohmann::ordered_json::parse(text.toStdString()));
    ASSERT_TRUE(read) << read.error().toStdString();

    EXPECT_EQ(read->region, QStringLiteral("ir"));
    EXPECT_EQ(read->smartProxyDomains,
              (QStringList{QStringLiteral("example.ir"), QStringLiteral("news.example")}));
    EXPECT_EQ(read->logLevel, LogLevel::warn);
    EXPECT_EQ(read->ipv6Mode, IPv6Mode::disable);
    EXPECT_EQ(read->remoteDnsDomainStrategy, DomainStrategy::auto_);
    EXPECT_EQ(read->mixedPort, 12334);
    EXPECT_EQ(read->tunImplementation, TunImplementation::gvisor);
    EXPECT_EQ(read->urlTestInterval, std::chrono::minutes(10));
    // Stops the test here if the count is wrong, since the lines below index both rules.
    ASSERT_EQ(read->rules.size(), 2u);
    EXPECT_EQ(read->rules[0].domains, QStringLiteral("domain:.ir"));
    EXPECT_EQ(read->rules[0].outbound, RuleOutbound::bypass);
    EXPECT_FALSE(read->rules[0].ip.has_value());
    EXPECT_EQ(read->rules[1].network, RuleNetwork::udp);
    EXPECT_EQ(read->rules[1].outbound, RuleOutbound::block);
    EXPECT_TRUE(read->warp.enable);
    EXPECT_EQ(read->warp.mode, WarpDetourMode::proxyOverWarp);
    EXPECT_EQ(read->warp.licenseKey, QStringLiteral("a1B2c3D4-e5F6g7H8-i9J0k1L2"));
    EXPECT_FALSE(read->warp2.enable);

    // Covers what the field checks leave out: key order, spacing and the keys not looked at above.
    EXPECT_EQ(read->toJsonText().toUtf8(), text);
    // The text form hides the WARP secrets.
    const QString shown = read->toString();
    for (const char* secret : {"a1B2c3D4-e5F6g7H8-i9J0k1L2", "t3st-4cc3ss-t0k3n"}) {
        EXPECT_FALSE(shown.contains(QLatin1String(secret))) << secret;
    }
}
