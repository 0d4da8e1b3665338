/*
 * Checks how the options document is built from the single options: which fields follow an option,
 * which are fixed, and how domain lists are cleaned and combined. The list rules are tested as
 * plain functions without a container. The other tests store or update options and read the
 * document again, which must reflect the change at once.
 */
#include <gtest/gtest.h>

#include "app/features/settings/ConfigOptionsTestFixture.h"
#include "features/settings/data/SingboxConfigOptionBuilder.h"

using namespace velqor;
using namespace velqor::testing;

namespace {

class SingboxConfigOptionBuilderTest : public ConfigOptionsTestFixture {};

// Entries are trimmed and lower-cased, then blanks and repeats are dropped, and the first
// occurrence sets the order. In the last case both spellings of a.example fold into one, after
// b.example.
TEST(SingboxConfigOptionBuilderRulesTest, BlockedDomainsAreTrimmedLowerCasedAndUnique) {
    struct Case {
        QStringList server;
        QStringList blocked;
    };
    const std::vector<Case> cases{
        {{}, {}},
        {{"  Example.COM ", "", "example.com"}, {"example.com"}},
        {{"b.example", " ", "A.example", "a.example", "b.example"}, {"b.example", "a.example"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SingboxConfigOptionBuilder::blockedDomains(c.server), c.blocked)
            << c.server.join(';').toStdString();
    }
}

// User entries come first, then server entries. Repeats are removed on the raw text, and only
// afterwards are entries trimmed and blanks and blocked names dropped: "A", " B ", "B", "A", "C"
// becomes "A", " B ", "B", "C" and then A, B, B, C.
TEST(SingboxConfigOptionBuilderRulesTest, SmartDomainsMergeUserAndServerListsWithoutBlocked) {
    struct Case {
        QStringList user;
        QStringList server;
        QStringList blocked;
        QStringList expected;
    };
    const std::vector<Case> cases{
        // The two forms of B differ before trimming, so both stay.
        {{"A", " B "}, {"B", "A", "C"}, {}, {"A", "B", "B", "C"}},
        {{"A", " B "}, {"B", "A", "C"}, {"C"}, {"A", "B", "B"}},
        {{"A", "A", " ", ""}, {"A"}, {}, {"A"}},
        // Compared with the blocked set trimmed but not lower-cased.
        {{"Blocked.example", " blocked.example "}, {}, {"blocked.example"}, {"Blocked.example"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SingboxConfigOptionBuilder::smartProxyDomains(c.user, c.server, c.blocked),
                  c.expected)
            << c.user.join(';').toStdString() << " + " << c.server.join(';').toStdString();
    }
}

// The stored region cn does not reach the document: in the default mode the document says other,
// and in smart mode it says ir.
TEST_F(SingboxConfigOptionBuilderTest, VpnModeDecidesRegionAndSmartAbroad) {
    platform.plain->values.insert("region", QStringLiteral("cn"));
    open();
    EXPECT_EQ(document().region, QStringLiteral("other"));
    EXPECT_FALSE(document().smartAbroad);
    update(ConfigOptions::vpnMode, VpnMode::smart);
    EXPECT_EQ(document().region, QStringLiteral("ir"));
    EXPECT_TRUE(document().smartAbroad);
}

TEST_F(SingboxConfigOptionBuilderTest, BlockedDomainsApplyOnlyWhenThisPlatformIsListed) {
    // The semicolons separate two spellings of one domain, a blank and c.example, which clean up
    // to blocked.example and c.example.
    platform.plain->values.insert("server-blocked-domains",
                                  QStringLiteral("  Blocked.EXAMPLE ;;blocked.example;c.example"));
    platform.plain->values.insert("server-smart-proxy-domains",
                                  QStringLiteral("a.example;c.example;Blocked.example"));
    platform.plain->values.insert("server-blocked-platforms", QStringLiteral("ios;macos"));
    open();
    EXPECT_TRUE(document().blockedDomains.isEmpty());
    EXPECT_EQ(document().smartProxyDomains,
              (QStringList{"a.example", "c.example", "Blocked.example"}));

    // The rest holds where linux names the running platform. Now c.example leaves the smart list,
    // but Blocked.example stays, because smart entries are not lower-cased before the comparison.
    update(ConfigOptions::serverBlockedPlatforms, QStringList{"linux"});
    EXPECT_EQ(document().blockedDomains, (QStringList{"blocked.example", "c.example"}));
    EXPECT_EQ(document().smartProxyDomains, (QStringList{"a.example", "Blocked.example"}));
}

// The DNS strategies are constants in the document, although the remote option still reads its
// stored value. The service flags follow the mode: proxy sets neither, tun sets only
// enable-tun-service, and enable-tun stays false in both.
TEST_F(SingboxConfigOptionBuilderTest, FixedFieldsIgnoreTheirOptions) {
    platform.plain->values.insert("remote-dns-domain-strategy", QStringLiteral("prefer_ipv6"));
    platform.plain->values.insert("direct-dns-domain-strategy", QStringLiteral(""));
    platform.plain->values.insert("service-mode", QStringLiteral("proxy"));
    platform.plain->values.insert("fragment-packets", QStringLiteral("1-5"));
    open();
    EXPECT_EQ(container().read(ConfigOptions::remoteDnsDomainStrategy), DomainStrategy::preferIpv6);
    const auto json = document().toJson();
    EXPECT_EQ(json["remote-dns-domain-strategy"], "ipv4_only");
    EXPECT_EQ(json["direct-dns-domain-strategy"], "prefer_ipv4");
    EXPECT_EQ(json["enable-tun-service"], false);
    EXPECT_EQ(json["set-system-proxy"], false);
    EXPECT_EQ(json["enable-tun"], false);
    EXPECT_EQ(json["block-quic"], true);
    EXPECT_EQ(json["execute-config-as-is"], false);
    EXPECT_EQ(json["rules"], nlohmann::ordered_json::array());

    update(ConfigOptions::serviceMode, ServiceMode::tun);
    EXPECT_TRUE(document().enableTunService);
    EXPECT_FALSE(document().setSystemProxy);
    EXPECT_FALSE(document().enableTun);
}

TEST_F(SingboxConfigOptionBuilderTest, WarpObjectsShareSettingsButNotCredentials) {
    open();
    // Declared before the subscription, so it is destroyed after it and is still there whenever
    // the callback runs.
    std::vector<SingboxConfigOption> heard;
    auto sub = container().listen(
        ConfigOptions::singboxConfigOptions,
        [&](const auto&, const SingboxConfigOption& next) { heard.push_back(next); });
    const auto before = document();

    update(ConfigOptions::warp2LicenseKey, QStringLiteral("licence-2"));
    auto after = document();
    EXPECT_EQ(after.warp2.licenseKey, QStringLiteral("licence-2"));
    EXPECT_EQ(after.warp, before.warp);
    // Putting the one changed field back makes the two documents equal, which proves that nothing
    // else moved.
    after.warp2.licenseKey = before.warp2.licenseKey;
    EXPECT_EQ(after, before);

    update(ConfigOptions::warpPort, 2408);
    EXPECT_EQ(document().warp.cleanPort, 2408);
    EXPECT_EQ(document().warp2.cleanPort, 2408);

    update(ConfigOptions::warpAccountId, QStringLiteral("account-1"));
    EXPECT_EQ(document().warp.accountId, QStringLiteral("account-1"));
    EXPECT_EQ(document().warp2.accountId, QString());

    update(ConfigOptions::enableWarp, true);
    update(ConfigOptions::warpNoiseMode, QStringLiteral("m6"));
    EXPECT_TRUE(document().warp2.enable);
    EXPECT_EQ(document().warp2.noiseMode, QStringLiteral("m6"));
    // Five updates so far changed the document, and each was announced once.
    EXPECT_EQ(heard.size(), 5u);

    // An option the document does not read changes nothing.
    update(ConfigOptions::fragmentPackets, QStringLiteral("1-2"));
    // The region reaches the document neither directly nor through the direct DNS default, which
    // was computed when that option was built.
    update(ConfigOptions::region, Region::cn);
    EXPECT_EQ(heard.size(), 5u);
}

// The stored values pick forms that could get lost on the way: an empty range, a list with a space
// after the semicolon, and a text with a line break.
TEST_F(SingboxConfigOptionBuilderTest, DocumentRoundTripsThroughItsJson) {
    platform.plain->values.insert("vpn-mode", QStringLiteral("smart"));
    platform.plain->values.insert("smart-proxy-domains", QStringLiteral("a.example; b.example"));
    platform.plain->values.insert("warp-noise", QString());
    platform.plain->values.insert("url-test-interval", qint64{45});
    platform.secure->values.insert("warp-wireguard-config", QStringLiteral("[Interface]\nkey"));
    open();
    const auto built = document();
    EXPECT_EQ(SingboxConfigOption::fromJson(built.toJson()).value(), built);
}

}  // namespace
