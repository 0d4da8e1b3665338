/*
 * Pins down the table of preference-backed options: its keys and order, the defaults, how stored
 * values are read and written, what is refused, and what a reset clears. A typical test puts raw
 * values into the fake stores, calls open(), then reads or updates options through the container.
 * It compares the option's value, the document built from the options and the raw store, because
 * these can go wrong separately.
 */
#include <gtest/gtest.h>

#include <QSet>

#include "app/features/settings/ConfigOptionsTestFixture.h"
#include "core/preferences/SecretPreferenceKeys.h"
#include "core/state/ProviderRegistry.h"
#include "support/LogCapture.h"

using namespace velqor;
using namespace velqor::testing;
using velqor::platform::PreferenceValue;

namespace {

// Adjacent raw literals join into one line without spaces, the compact form that toJsonText()
// gives. One test compares it as exact text, so field order counts; the reset test parses it and
// compares values.
const char* const kDefaultDocument =
    R"({"region":"other","smart-abroad":false,"smart-proxy-domains":[],"blocked-domains":[],)"
    R"("block-quic":true,"balancer-strategy":"round-robin","block-ads":true,)"
    R"("use-xray-core-when-possible":false,"execute-config-as-is":false,"log-level":"warn",)"
    R"("resolve-destination":false,"ipv6-mode":"ipv4_only","remote-dns-address":"tcp://8.8.8.8",)"
    R"("remote-dns-domain-strategy":"ipv4_only","direct-dns-address":"1.1.1.1",)"
    R"("direct-dns-domain-strategy":"prefer_ipv4","mixed-port":12334,"tproxy-port":12335,)"
    R"("direct-port":12337,"redirect-port":12336,"tun-implementation":"gvisor","mtu":9000,)"
    R"("strict-route":true,"connection-test-url":"http://captive.apple.com/hotspot-detect.html",)"
    R"("url-test-interval":600,"enable-clash-api":true,"clash-api-port":16756,"enable-tun":false,)"
    R"("enable-tun-service":false,"set-system-proxy":true,"bypass-lan":true,)"
    R"("allow-connection-from-lan":false,"enable-fake-dns":true,"independent-dns-cache":true,)"
    R"("rules":[],"tls-tricks":{"enable-fragment":false,"fragment-size":"10-30",)"
    R"("fragment-sleep":"2-8","mixed-sni-case":false,"enable-padding":false,)"
    R"("padding-size":"1-1500"},)"
    R"("warp":{"enable":false,"mode":"warp_over_proxy","wireguard-config":"","license-key":"",)"
    R"("account-id":"","access-token":"","clean-ip":"auto","clean-port":0,"noise":"1-3",)"
    R"("noise-size":"10-30","noise-delay":"10-30","noise-mode":"m4"},)"
    R"("warp2":{"enable":false,"mode":"warp_over_proxy","wireguard-config":"","license-key":"",)"
    R"("account-id":"","access-token":"","clean-ip":"auto","clean-port":0,"noise":"1-3",)"
    R"("noise-size":"10-30","noise-delay":"10-30","noise-mode":"m4"}})";

class ConfigOptionsTest : public ConfigOptionsTestFixture {};

// Checks the table without a container, since the rows carry their own holders. The 58 options
// split into 49 that a reset visits and 9 that it leaves alone.
TEST(ConfigOptionTableTest, DeclaresThe58OptionsAndThe49ResettableInOrder) {
    const auto& all = ConfigOptions::all();
    ASSERT_EQ(all.size(), 58u);
    // A set drops duplicates, so the size check of 58 below also proves that no two options share
    // a key.
    QSet<QString> keys;
    QSet<QString> secrets;
    for (const auto& row : all) {
        keys.insert(row.key);
        if (row.isSecret) {
            secrets.insert(row.key);
        }
        EXPECT_EQ(row.holder->name(), QStringLiteral("ConfigOptions.") + row.member);
        // The row and its holder each carry a secret flag. They must agree, and the set comparison
        // further down ties the rows to the list of secret keys, so an option marked in one place
        // only makes the test fail.
        EXPECT_EQ(row.holder->options().secret, row.isSecret) << row.key.toStdString();
        EXPECT_TRUE(ProviderRegistry::resolve(row.holder->name())) << row.key.toStdString();
    }
    EXPECT_EQ(keys.size(), 58);
    const auto secretKeys = SecretPreferenceKeys::all();
    EXPECT_EQ(secrets, QSet<QString>(secretKeys.begin(), secretKeys.end()));

    QStringList names;
    QStringList kept;
    // A row whose reset name differs from its stored key is written as name=key, so one text pins
    // both. For example, warp2.license-key=warp2s-license-key shows a key with an extra s;
    // changing a stored key would orphan values already saved under it.
    for (const auto& row : ConfigOptions::preferences()) {
        names << (row.resetName == row.key ? row.key : row.resetName + "=" + row.key);
    }
    for (const auto& row : all) {
        if (!row.resettable()) {
            kept << row.key;
        }
    }
    const QStringList expected{"region",
                               "vpn-mode",
                               "smart-proxy-domains",
                               "balancer-strategy",
                               "block-ads",
                               "use-xray-core-when-possible",
                               "service-mode",
                               "log-level",
                               "resolve-destination",
                               "ipv6-mode",
                               "remote-dns-address",
                               "remote-dns-domain-strategy",
                               "direct-dns-address",
                               "direct-dns-domain-strategy",
                               "mixed-port",
                               "tproxy-port",
                               "direct-port",
                               "redirect-port",
                               "tun-implementation",
                               "mtu",
                               "strict-route",
                               "connection-test-url",
                               "url-test-interval",
                               "clash-api-port",
                               "bypass-lan",
                               "allow-connection-from-lan",
                               "tls-tricks.enable-fragment=enable-tls-fragment",
                               "tls-tricks.fragment-packets=fragment-packets",
                               "tls-tricks.fragment-size=tls-fragment-size",
                               "tls-tricks.fragment-sleep=tls-fragment-sleep",
                               "tls-tricks.mixed-sni-case=enable-tls-mixed-sni-case",
                               "tls-tricks.enable-padding=enable-tls-padding",
                               "tls-tricks.padding-size=tls-padding-size",
                               "warp.enable=enable-warp",
                               "warp.mode=warp-detour-mode",
                               "warp.license-key=warp-license-key",
                               "warp.account-id=warp-account-id",
                               "warp.access-token=warp-access-token",
                               "warp.clean-ip=warp-clean-ip",
                               "warp.clean-port=warp-port",
                               "warp.noise=warp-noise",
                               "warp.noise-size=warp-noise-size",
                               "warp.noise-mode=warp-noise-mode",
                               "warp.noise-delay=warp-noise-delay",
                               "warp.wireguard-config=warp-wireguard-config",
                               "warp2.license-key=warp2s-license-key",
                               "warp2.account-id=warp2-account-id",
                               "warp2.access-token=warp2-access-token",
                               "warp2.wireguard-config=warp2-wireguard-config"};
    EXPECT_EQ(names, expected);
    EXPECT_EQ(kept, (QStringList{"enable-clash-api", "enable-fake-dns", "independent-dns-cache",
                                 "server-smart-proxy-domains", "server-blocked-domains",
                                 "server-blocked-platforms", "server-ios-review-mode",
                                 "server-ip-check-url", "server-test-sites"}));
}

TEST_F(ConfigOptionsTest, NothingStoredGivesTheDefaultDocument) {
    open();
    // Text is compared, not a parsed document, so a moved field or a changed number format fails
    // too.
    EXPECT_EQ(document().toJsonText(), QString::fromUtf8(kDefaultDocument));
    // The default names five platforms, yet blocked-domains is empty in the default document,
    // because there are no server domains to block.
    EXPECT_EQ(container().read(ConfigOptions::serverBlockedPlatforms),
              (QStringList{"ios", "android", "windows", "macos", "linux"}));
    EXPECT_FALSE(container().read(ConfigOptions::hasExperimentalFeatures));
    EXPECT_EQ(container().notifier(ConfigOptions::connectionTestUrl).possibleValues()->size(), 9);
    EXPECT_EQ(container().notifier(ConfigOptions::remoteDnsAddress).possibleValues()->size(), 6);
    EXPECT_EQ(container().notifier(ConfigOptions::directDnsAddress).possibleValues()->size(), 9);
}

TEST_F(ConfigOptionsTest, StoredValuesReadThroughTheirStoredForms) {
    // The warns flag tells whether reading the value must log an error. A value can also be
    // rejected silently, so the flag is separate from the expected result.
    struct Case {
        const char* key;
        PreferenceValue stored;
        bool warns;
    };
    // Bad values are treated in two ways. Text that cannot be decoded, such as roundRobin or
    // GVISOR, or a value of the wrong type, such as the text 2080 for a port, is logged and
    // replaced by the default. A value that decodes but is not acceptable, such as port 70000, a
    // blank DNS address or a text that is no URL, gives the default without a log line. An empty
    // range counts as a value for warp-noise, but as an error for tls-fragment-size.
    const std::vector<Case> cases{
        {"service-mode", QStringLiteral("tun"), false},
        {"ipv6-mode", QStringLiteral("prefer_ipv6"), false},
        {"balancer-strategy", QStringLiteral("roundRobin"), true},
        {"tls-fragment-size", QString(), true},
        {"warp-noise", QString(), false},
        {"warp-noise-size", QStringLiteral("5-7"), false},
        {"mixed-port", qint64{70000}, false},
        {"tproxy-port", QStringLiteral("2080"), true},
        {"url-test-interval", qint64{30}, false},
        {"log-level", QStringLiteral("debug"), false},
        {"tun-implementation", QStringLiteral("GVISOR"), true},
        {"remote-dns-address", QStringLiteral("   "), false},
        {"connection-test-url", QStringLiteral("not a url"), false},
        {"smart-proxy-domains", QStringLiteral("a.example;b.example"), false},
    };
    for (const auto& c : cases) {
        platform.plain->values.insert(c.key, c.stored);
    }
    open();
    // The capture has to be running before the first read, since the errors are logged while a
    // value is read.
    LogCapture log;
    // The stored form of the tun mode is vpn, so the stored text tun is not recognised and the
    // system proxy default is read, without a warning.
    EXPECT_EQ(container().read(ConfigOptions::serviceMode), ServiceMode::systemProxy);
    EXPECT_EQ(container().read(ConfigOptions::ipv6Mode), IPv6Mode::prefer);
    EXPECT_EQ(container().read(ConfigOptions::balancerStrategy), BalancerStrategy::roundRobin);
    EXPECT_EQ(container().read(ConfigOptions::tlsFragmentSize), OptionalRange(10, 30));
    EXPECT_EQ(container().read(ConfigOptions::warpNoise), OptionalRange());
    EXPECT_EQ(container().read(ConfigOptions::warpNoiseSize), OptionalRange(5, 7));
    EXPECT_EQ(container().read(ConfigOptions::mixedPort), 12334);
    EXPECT_EQ(container().read(ConfigOptions::tproxyPort), 12335);
    EXPECT_EQ(container().read(ConfigOptions::urlTestInterval), std::chrono::seconds(30));
    EXPECT_EQ(container().read(ConfigOptions::logLevel), LogLevel::debug);
    EXPECT_EQ(container().read(ConfigOptions::tunImplementation), TunImplementation::gvisor);
    EXPECT_EQ(container().read(ConfigOptions::remoteDnsAddress), QStringLiteral("tcp://8.8.8.8"));
    EXPECT_EQ(container().read(ConfigOptions::connectionTestUrl),
              QStringLiteral("http://captive.apple.com/hotspot-detect.html"));
    EXPECT_EQ(container().read(ConfigOptions::smartProxyDomains),
              (QStringList{"a.example", "b.example"}));
    // The document is built from the same options, so it must show the decoded values: 30 as a
    // number of seconds and the empty range as an empty text.
    const auto json = document().toJson();
    EXPECT_EQ(json["url-test-interval"], 30);
    EXPECT_EQ(json["warp"]["noise"], "");
    EXPECT_EQ(json["log-level"], "debug");

    for (const auto& c : cases) {
        const bool warned =
            !log.linesWith(QStringLiteral("error getting preference[%1]").arg(c.key)).isEmpty();
        // Equality checks both ways: a missing warning fails, and so does an unwanted one.
        EXPECT_EQ(warned, c.warns) << c.key;
    }
}

// Looks at the raw store as well as the option, because the stored form can differ from the enum's
// name: tun is read from vpn and only is written as ipv6_only, while proxyOverWarp is stored as it
// is named.
TEST_F(ConfigOptionsTest, ServiceModeIsStoredByItsKeyText) {
    platform.plain->values.insert("service-mode", QStringLiteral("vpn"));
    open();
    EXPECT_EQ(container().read(ConfigOptions::serviceMode), ServiceMode::tun);
    update(ConfigOptions::serviceMode, ServiceMode::proxy);
    EXPECT_EQ(platform.plain->values.value("service-mode"),
              PreferenceValue(QStringLiteral("proxy")));
    update(ConfigOptions::ipv6Mode, IPv6Mode::only);
    EXPECT_EQ(platform.plain->values.value("ipv6-mode"),
              PreferenceValue(QStringLiteral("ipv6_only")));
    update(ConfigOptions::warpDetourMode, WarpDetourMode::proxyOverWarp);
    EXPECT_EQ(platform.plain->values.value("warp-detour-mode"),
              PreferenceValue(QStringLiteral("proxyOverWarp")));
    // 90,900,000 microseconds are 90.9 seconds; whole seconds are stored and the fraction is cut
    // off, not rounded, which gives 90.
    update(ConfigOptions::urlTestInterval, std::chrono::microseconds(90'900'000));
    EXPECT_EQ(platform.plain->values.value("url-test-interval"), PreferenceValue(qint64{90}));
}

// A refused update changes neither the holder nor the store and logs a warning. The accepted range
// is 1 to 65535, so both ends and their outer neighbours are tried.
TEST_F(ConfigOptionsTest, PortsOutsideTheRangeAreRefused) {
    open();
    LogCapture log;
    for (const int refused : {0, 65536, -1}) {
        update(ConfigOptions::mixedPort, refused);
        EXPECT_EQ(container().read(ConfigOptions::mixedPort), 12334) << refused;
    }
    EXPECT_FALSE(platform.plain->values.contains("mixed-port"));
    EXPECT_FALSE(log.linesWith(QStringLiteral("invalid value [65536] for preference [mixed-port]"))
                     .isEmpty());

    for (const int accepted : {1, 2080, 65535}) {
        update(ConfigOptions::mixedPort, accepted);
        EXPECT_EQ(container().read(ConfigOptions::mixedPort), accepted);
    }
    EXPECT_EQ(document().mixedPort, 65535);

    // The WARP port's default 0 is held only as the default.
    EXPECT_EQ(container().read(ConfigOptions::warpPort), 0);
    // Zero is refused here as it is for the mixed port, so writing back the very value that is
    // read stores nothing.
    update(ConfigOptions::warpPort, 0);
    EXPECT_FALSE(platform.plain->values.contains("warp-port"));
}

TEST_F(ConfigOptionsTest, DirectDnsDefaultFollowsTheRegionAtBuildUntilReset) {
    platform.plain->values.insert("region", QStringLiteral("cn"));
    open();
    EXPECT_EQ(container().read(ConfigOptions::directDnsAddress), QStringLiteral("223.5.5.5"));

    update(ConfigOptions::region, Region::ir);
    EXPECT_EQ(container().read(ConfigOptions::directDnsAddress), QStringLiteral("223.5.5.5"));

    runTask(container().notifier(ConfigOptions::directDnsAddress).reset());
    EXPECT_EQ(container().read(ConfigOptions::directDnsAddress), QStringLiteral("1.1.1.1"));
    EXPECT_EQ(document().directDnsAddress, QStringLiteral("1.1.1.1"));
}

// A secret found in the plain store is still read, then moved to the secure one; a new value goes
// straight to the secure store.
TEST_F(ConfigOptionsTest, SecretOptionsLiveInTheSecureStore) {
    platform.plain->values.insert("warp-access-token", QStringLiteral("plain-token"));
    open();
    EXPECT_EQ(container().read(ConfigOptions::warpAccessToken), QStringLiteral("plain-token"));
    // The read may return before the plain copy is gone, so the event loop is run until the
    // removal shows; by then the secure copy must exist.
    processEventsUntil([&] { return !platform.plain->values.contains("warp-access-token"); });
    EXPECT_EQ(platform.secure->values.value("warp-access-token"), QStringLiteral("plain-token"));

    update(ConfigOptions::warp2LicenseKey, QStringLiteral("licence-2"));
    EXPECT_EQ(platform.secure->values.value("warp2s-license-key"), QStringLiteral("licence-2"));
    EXPECT_FALSE(platform.plain->values.contains("warp2s-license-key"));
}

// Covers the stores and the live options: the keys of resettable options vanish from both stores,
// while the provisioned keys keep their values.
TEST_F(ConfigOptionsTest, ResetRestoresThe49AndKeepsTheProvisionedOptions) {
    // The first nine belong to the options that a reset skips. The key warp-consent-given is not
    // in the option table at all, and shows that the reset removes the keys of its own options
    // instead of clearing the whole store.
    const QMap<QString, PreferenceValue> kept{
        {"server-smart-proxy-domains", QStringLiteral("s.example")},
        {"server-blocked-domains", QStringLiteral("b.example")},
        {"server-blocked-platforms", QStringLiteral("ios")},
        {"server-ios-review-mode", true},
        {"server-ip-check-url", QStringLiteral("https://ip.example")},
        {"server-test-sites", QStringLiteral("t.example")},
        {"enable-fake-dns", false},
        {"enable-clash-api", false},
        {"independent-dns-cache", false},
        {"warp-consent-given", true},
    };
    for (auto it = kept.begin(); it != kept.end(); ++it) {
        platform.plain->values.insert(it.key(), it.value());
    }
    // No value here equals its option's default, so each one gives the reset something to undo;
    // the empty warp-noise counts as stored too.
    const QMap<QString, PreferenceValue> changed{
        {"region", QStringLiteral("cn")},
        {"vpn-mode", QStringLiteral("smart")},
        {"smart-proxy-domains", QStringLiteral("u.example")},
        {"balancer-strategy", QStringLiteral("sticky-sessions")},
        {"block-ads", false},
        {"service-mode", QStringLiteral("vpn")},
        {"log-level", QStringLiteral("trace")},
        {"direct-dns-address", QStringLiteral("udp://1.1.1.2")},
        {"mixed-port", qint64{2080}},
        {"url-test-interval", qint64{30}},
        {"fragment-packets", QStringLiteral("1-3")},
        {"tls-padding-size", QStringLiteral("5")},
        {"enable-warp", true},
        {"warp-port", qint64{2408}},
        {"warp-noise", QString()},
        {"warp2-account-id", QStringLiteral("acc-2")},
    };
    for (auto it = changed.begin(); it != changed.end(); ++it) {
        platform.plain->values.insert(it.key(), it.value());
    }
    platform.secure->values.insert("warp-license-key", QStringLiteral("licence-1"));
    platform.secure->values.insert("warp2-wireguard-config", QStringLiteral("[Interface]"));
    open();
    // Building the document first means the options are already live, so the reset must refresh
    // them and not just empty the stores.
    const auto before = document();
    EXPECT_EQ(container().read(ConfigOptions::directDnsAddress), QStringLiteral("udp://1.1.1.2"));

    runTask(ConfigOptions::resetPreferences(container()));

    for (auto it = kept.begin(); it != kept.end(); ++it) {
        EXPECT_EQ(platform.plain->values.value(it.key()), it.value()) << it.key().toStdString();
    }
    for (auto it = changed.begin(); it != changed.end(); ++it) {
        EXPECT_FALSE(platform.plain->values.contains(it.key())) << it.key().toStdString();
    }
    EXPECT_TRUE(platform.secure->values.isEmpty());

    // Every option of the list reads its default again; the direct DNS default
    // is computed from the region, which the reset visited first.
    auto expected =
        SingboxConfigOption::fromJson(nlohmann::ordered_json::parse(kDefaultDocument)).value();
    // Only the provisioned options depart from the defaults. The smart list holds s.example
    // without the user's u.example, and b.example is not blocked, because the stored platform list
    // names only ios.
    expected.enableFakeDns = false;
    expected.enableClashApi = false;
    expected.independentDnsCache = false;
    expected.smartProxyDomains = {QStringLiteral("s.example")};
    EXPECT_EQ(document(), expected);
    // Proves that the reset changed something, so the match above is no accident of the starting
    // state.
    EXPECT_NE(before, expected);
    EXPECT_EQ(container().read(ConfigOptions::region), Region::other);
    EXPECT_EQ(container().read(ConfigOptions::fragmentPackets), QStringLiteral("tlshello"));
    EXPECT_EQ(container().read(ConfigOptions::serverBlockedPlatforms), QStringList{"ios"});
}

}  // namespace
