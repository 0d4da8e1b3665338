/*
 * Pins down the JSON form of SingboxConfigOption and its nested rule, TLS and WARP objects. The
 * tests start from one sample document, write it with toJson(), change or erase a single key and
 * read it again with fromJson(), so a failed read can be put down to that key. Reading returns
 * either the document or an error text, and most keys are strict: a missing key, a null or a value
 * of another JSON kind fails the whole read. The tests also hold the exceptions to that, the exact
 * written text, equality with hashing, and the printed form that hides secrets.
 */
#include <gtest/gtest.h>

#include <QHash>

#include "singbox/model/SingboxConfigOption.h"

using namespace velqor;
using Json = nlohmann::ordered_json;

namespace {

// The prefix goes into the three values that toString() has to hide, so warp and warp2 can carry
// different secrets. The account id gets no prefix because it is printed openly.
SingboxWarpOption sampleWarp(const QString& secretPrefix) {
    SingboxWarpOption warp;
    warp.enable = true;
    warp.mode = WarpDetourMode::proxyOverWarp;
    warp.wireguardConfig = secretPrefix + QStringLiteral("-wireguard");
    warp.licenseKey = secretPrefix + QStringLiteral("-licence");
    warp.accountId = QStringLiteral("account-1");
    warp.accessToken = secretPrefix + QStringLiteral("-token");
    warp.cleanIp = QStringLiteral("auto");
    warp.cleanPort = 2408;
    // The three ranges cover the three text forms: 1 to 3 is written "1-3", a lower bound alone is
    // written "10", and no bounds at all are written as the empty text.
    warp.noise = OptionalRange(1, 3);
    warp.noiseSize = OptionalRange(10, std::nullopt);
    warp.noiseDelay = OptionalRange();
    warp.noiseMode = QStringLiteral("m4");
    return warp;
}

// A document with a value other than the field's default almost everywhere.
SingboxConfigOption sampleDocument() {
    SingboxConfigOption o;
    o.region = QStringLiteral("ir");
    o.smartAbroad = true;
    o.smartProxyDomains = {QStringLiteral("a.example"), QStringLiteral("b.example")};
    o.blockedDomains = {QStringLiteral("blocked.example")};
    o.blockQuic = true;
    o.balancerStrategy = BalancerStrategy::stickySession;
    o.blockAds = true;
    o.useXrayCoreWhenPossible = true;
    o.executeConfigAsIs = false;
    o.logLevel = LogLevel::debug;
    o.resolveDestination = true;
    o.ipv6Mode = IPv6Mode::prefer;
    o.remoteDnsAddress = QStringLiteral("tcp://8.8.8.8");
    o.remoteDnsDomainStrategy = DomainStrategy::ipv4Only;
    o.directDnsAddress = QStringLiteral("1.1.1.1");
    o.directDnsDomainStrategy = DomainStrategy::auto_;
    o.mixedPort = 12334;
    o.tproxyPort = 12335;
    o.directPort = 12337;
    o.redirectPort = 12336;
    o.tunImplementation = TunImplementation::gvisor;
    o.mtu = 9000;
    o.strictRoute = true;
    o.connectionTestUrl = QStringLiteral("http://captive.apple.com/hotspot-detect.html");
    o.urlTestInterval = std::chrono::seconds(600);
    o.enableClashApi = true;
    o.clashApiPort = 16756;
    o.enableTunService = true;
    o.setSystemProxy = false;
    o.bypassLan = true;
    o.enableFakeDns = true;
    o.independentDnsCache = true;
    SingboxRule rule;
    rule.domains = QStringLiteral("domain:example.com");
    rule.port = QStringLiteral("443");
    rule.network = RuleNetwork::udp;
    rule.outbound = RuleOutbound::block;
    // The second rule stays at its defaults, so the null and empty forms are written next to a
    // filled rule.
    o.rules = {rule, SingboxRule{}};
    o.tlsTricks.enableFragment = true;
    o.tlsTricks.fragmentSize = OptionalRange(10, 30);
    o.tlsTricks.fragmentSleep = OptionalRange(2, 8);
    o.tlsTricks.mixedSniCase = true;
    o.tlsTricks.enablePadding = false;
    o.tlsTricks.paddingSize = OptionalRange(1, 1500);
    o.warp = sampleWarp(QStringLiteral("w1"));
    o.warp2 = sampleWarp(QStringLiteral("w2"));
    // Together with the secrets, this flag sets warp2 apart from warp; a reader that filled both
    // from the same object would fail the round trip.
    o.warp2.enable = false;
    return o;
}

// Reads the sample with one top-level key replaced and everything else valid. A key the sample
// lacks would be added, since operator[] inserts it.
tl::expected<SingboxConfigOption, QString> readWith(const char* key, Json value) {
    Json json = sampleDocument().toJson();
    json[key] = std::move(value);
    return SingboxConfigOption::fromJson(json);
}

}  // namespace

TEST(SingboxConfigOptionTest, WritesEveryKeyInOrderAsCompactJson) {
    const Json json = sampleDocument().toJson();
    std::vector<std::string> keys;
    // ordered_json walks its keys in the order they were inserted. The default json type would
    // sort them and hide the order the writer used.
    for (const auto& [key, value] : json.items()) {
        keys.push_back(key);
    }
    const std::vector<std::string> expected{"region",
                                            "smart-abroad",
                                            "smart-proxy-domains",
                                            "blocked-domains",
                                            "block-quic",
                                            "balancer-strategy",
                                            "block-ads",
                                            "use-xray-core-when-possible",
                                            "execute-config-as-is",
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
                                            "enable-clash-api",
                                            "clash-api-port",
                                            "enable-tun",
                                            "enable-tun-service",
                                            "set-system-proxy",
                                            "bypass-lan",
                                            "allow-connection-from-lan",
                                            "enable-fake-dns",
                                            "independent-dns-cache",
                                            "rules",
                                            "tls-tricks",
                                            "warp",
                                            "warp2"};
    EXPECT_EQ(keys, expected);

    // dump() without an indent gives compact text, so one comparison checks key order, value kinds
    // and the range form at once.
    EXPECT_EQ(json["tls-tricks"].dump(),
              R"({"enable-fragment":true,"fragment-size":"10-30","fragment-sleep":"2-8",)"
              R"("mixed-sni-case":true,"enable-padding":false,"padding-size":"1-1500"})");
    EXPECT_EQ(json["warp"].dump(),
              R"({"enable":true,"mode":"proxy_over_warp","wireguard-config":"w1-wireguard",)"
              R"("license-key":"w1-licence","account-id":"account-1","access-token":"w1-token",)"
              R"("clean-ip":"auto","clean-port":2408,"noise":"1-3","noise-size":"10",)"
              R"("noise-delay":"","noise-mode":"m4"})");
    // The default rule: every text key as null, "" for both networks, "proxy".
    EXPECT_EQ(json["rules"][1].dump(),
              R"({"rule-set-url":null,"domains":null,"ip":null,"port":null,"protocol":null,)"
              R"("network":"","outbound":"proxy"})");
    EXPECT_EQ(json["rules"][0]["network"], "udp");
    EXPECT_EQ(json["rules"][0]["outbound"], "block");
    // `auto` is the empty text; enumerations by their key texts.
    EXPECT_EQ(json["direct-dns-domain-strategy"], "");
    EXPECT_EQ(json["remote-dns-domain-strategy"], "ipv4_only");
    EXPECT_EQ(json["balancer-strategy"], "sticky-sessions");
    EXPECT_EQ(json["ipv6-mode"], "prefer_ipv6");
    EXPECT_EQ(json["log-level"], "debug");
    // The interval is a plain number of seconds, so ten minutes is written as 600.
    EXPECT_EQ(json["url-test-interval"], 600);

    // The check for spaces works because no sample value contains one; a value with a space would
    // fail it although the text is still compact.
    const QString text = sampleDocument().toJsonText();
    EXPECT_FALSE(text.contains(QLatin1Char(' ')));
    EXPECT_FALSE(text.contains(QLatin1Char('\n')));
    EXPECT_TRUE(text.startsWith(QStringLiteral(R"({"region":"ir","smart-abroad":true,)")));
}

TEST(SingboxConfigOptionTest, RoundTripGivesAnEqualDocument) {
    const auto document = sampleDocument();
    const auto read = SingboxConfigOption::fromJson(document.toJson());
    ASSERT_TRUE(read.has_value()) << read.error().toStdString();
    EXPECT_EQ(*read, document);
    // Equal documents must hash alike, or a lookup in a QHash would miss them.
    EXPECT_EQ(qHash(*read), qHash(document));

    // Through the text as well.
    const auto reparsed =
        SingboxConfigOption::fromJson(Json::parse(document.toJsonText().toStdString()));
    ASSERT_TRUE(reparsed.has_value());
    EXPECT_EQ(*reparsed, document);

    // Defaults take the writer through values the sample avoids, and the strict reader must accept
    // what is written for them. value() throws if the read failed, which ends the test as a
    // failure.
    SingboxConfigOption defaults;
    EXPECT_EQ(SingboxConfigOption::fromJson(defaults.toJson()).value(), defaults);
}

TEST(SingboxConfigOptionTest, EqualityComparesEveryFieldAndNestedValue) {
    const auto document = sampleDocument();
    auto changed = document;
    // One text deep inside warp2, and after it one optional text in the second rule, must each be
    // enough to make the documents differ.
    changed.warp2.licenseKey = QStringLiteral("other");
    EXPECT_NE(changed, document);
    // Each change starts from the original again; a leftover difference would let the next check
    // pass by itself.
    changed = document;
    changed.rules[1].protocol = QStringLiteral("tls");
    EXPECT_NE(changed, document);
    changed = document;
    // The same two domains in the other order: the list is compared and hashed by position, not as
    // a set. The hash check relies on these two values not colliding, which is no general rule for
    // unequal documents.
    changed.smartProxyDomains = {QStringLiteral("b.example"), QStringLiteral("a.example")};
    EXPECT_NE(changed, document);
    EXPECT_NE(qHash(changed), qHash(document));
}

TEST(SingboxConfigOptionTest, NumbersAreTruncated) {
    // 600.9 becomes 600, where rounding would give 601.
    const auto fractional = readWith("url-test-interval", 600.9);
    ASSERT_TRUE(fractional.has_value());
    EXPECT_EQ(fractional->urlTestInterval, std::chrono::seconds(600));

    // nlohmann stores 12334.0 as a floating-point number, so a reader that took only integer kinds
    // would refuse it.
    const auto port = readWith("mixed-port", 12334.0);
    ASSERT_TRUE(port.has_value());
    EXPECT_EQ(port->mixedPort, 12334);

    Json json = sampleDocument().toJson();
    json["warp"]["clean-port"] = 2408.7;
    // Nested objects truncate in the same way: 2408.7 gives 2408, not 2409.
    EXPECT_EQ(SingboxConfigOption::fromJson(json)->warp.cleanPort, 2408);

    // 1e12 is far above 2147483647, the largest 32-bit int. The read has to fail rather than
    // convert it, since converting an out-of-range double to int is undefined in C++.
    EXPECT_FALSE(readWith("mtu", 1e12).has_value());  // beyond an int
}

TEST(SingboxConfigOptionTest, EnableTunServiceMayBeMissingButEnableTunMayNot) {
    Json json = sampleDocument().toJson();
    // The sample writes true for this key, so the false below can come only from how the reader
    // treats the missing key.
    json.erase("enable-tun-service");
    const auto withoutService = SingboxConfigOption::fromJson(json);
    ASSERT_TRUE(withoutService.has_value());
    EXPECT_FALSE(withoutService->enableTunService);
    // An explicit null counts as missing for this key.
    EXPECT_FALSE(readWith("enable-tun-service", nullptr)->enableTunService);

    // Built afresh because the document above has already lost a key, and this read should be
    // missing enable-tun alone.
    json = sampleDocument().toJson();
    json.erase("enable-tun");
    const auto withoutTun = SingboxConfigOption::fromJson(json);
    ASSERT_FALSE(withoutTun.has_value());
    // The error gives the missing key in square brackets.
    EXPECT_TRUE(withoutTun.error().contains(QStringLiteral("[enable-tun]")));
}

TEST(SingboxConfigOptionTest, EnumerationsAreReadByTheirKeyTexts) {
    // roundRobin is the enumerator's name in C++, not its JSON text, so it is refused. The error
    // repeats the refused value and lists the texts that are accepted.
    const auto byName = readWith("balancer-strategy", "roundRobin");
    ASSERT_FALSE(byName.has_value());
    EXPECT_TRUE(byName.error().contains(QStringLiteral("roundRobin")));
    EXPECT_TRUE(byName.error().contains(
        QStringLiteral(R"("round-robin", "consistent-hashing", "sticky-sessions")")));

    const auto byKey = readWith("balancer-strategy", "round-robin");
    ASSERT_TRUE(byKey.has_value());
    EXPECT_EQ(byKey->balancerStrategy, BalancerStrategy::roundRobin);

    // The empty text is a value of its own here and means auto_. The sample holds ipv4Only, so the
    // result cannot be left over from it.
    EXPECT_EQ(readWith("remote-dns-domain-strategy", "")->remoteDnsDomainStrategy,
              DomainStrategy::auto_);
    EXPECT_EQ(readWith("ipv6-mode", "ipv6_only")->ipv6Mode, IPv6Mode::only);
    // Null does not select a default, case matters, so "WARN" is refused, and a number is not
    // taken as a position in the enumeration.
    EXPECT_FALSE(readWith("ipv6-mode", nullptr).has_value());
    EXPECT_FALSE(readWith("log-level", "WARN").has_value());
    EXPECT_FALSE(readWith("tun-implementation", 1).has_value());
}

TEST(SingboxConfigOptionTest, ValuesOfTheWrongKindFail) {
    struct Case {
        const char* key;
        Json value;
    };
    // Nothing is converted between kinds: the text "true" and the number 1 are not booleans,
    // "2080" is not a port, and a lone string is not a list of one. Lists are checked down to
    // their elements, so one number among the texts fails the whole read. Empty containers do not
    // stand in for each other either.
    const std::vector<Case> cases{
        {"region", nullptr},
        {"region", 5},
        {"smart-abroad", "true"},
        {"smart-abroad", 1},
        {"mixed-port", "2080"},
        {"mixed-port", true},
        {"smart-proxy-domains", "a.example"},
        {"blocked-domains", Json::array({"a", 1})},
        {"rules", Json::object()},
        {"rules", Json::array({"rule"})},
        {"tls-tricks", "fragment"},
        {"warp", nullptr},
        {"warp2", Json::array()},
    };
    for (const auto& c : cases) {
        const auto read = readWith(c.key, c.value);
        ASSERT_FALSE(read.has_value()) << c.key << " = " << c.value.dump();
        // The error must name the key, but only as a part of the text, which leaves room for a
        // more exact place such as an element of a list.
        EXPECT_TRUE(read.error().contains(QLatin1String(c.key))) << read.error().toStdString();
    }

    // Leaving out the whole warp2 object is an error, not a way to switch it off. The root has to
    // be an object too.
    Json json = sampleDocument().toJson();
    json.erase("warp2");
    EXPECT_FALSE(SingboxConfigOption::fromJson(json).has_value());
    EXPECT_FALSE(SingboxConfigOption::fromJson(Json::array()).has_value());
}

TEST(SingboxConfigOptionTest, NestedObjectsAreReadStrictly) {
    // Does one level down what readWith does at the top: one key inside a nested object is
    // replaced, the rest of the sample stays valid.
    const auto variant = [](const char* object, const char* key, Json value) {
        Json json = sampleDocument().toJson();
        json[object][key] = std::move(value);
        return SingboxConfigOption::fromJson(json);
    };
    // Unset ranges are the empty text and write back as such.
    const auto emptyNoise = variant("warp", "noise", "");
    ASSERT_TRUE(emptyNoise.has_value());
    // The sample has 1 to 3 here, so an unset range shows that the empty text was really read.
    EXPECT_EQ(emptyNoise->warp.noise, OptionalRange());
    EXPECT_EQ(emptyNoise->toJson()["warp"]["noise"], "");

    // A range has two parts at most, so a third one fails instead of being dropped.
    EXPECT_FALSE(variant("warp", "noise", "1-2-3").has_value());
    // The JSON text for this mode is "proxy_over_warp"; the enumerator's name is refused in nested
    // objects as well.
    EXPECT_FALSE(variant("warp", "mode", "proxyOverWarp").has_value());
    EXPECT_FALSE(variant("warp", "license-key", nullptr).has_value());
    EXPECT_FALSE(variant("warp2", "enable", "yes").has_value());
    // The bare number 10 fails although the text "10" is a valid range, because ranges are read
    // from text alone.
    EXPECT_FALSE(variant("tls-tricks", "fragment-size", 10).has_value());
    EXPECT_FALSE(variant("tls-tricks", "mixed-sni-case", nullptr).has_value());

    Json withoutMode = sampleDocument().toJson();
    withoutMode["warp"].erase("mode");
    const auto missing = SingboxConfigOption::fromJson(withoutMode);
    ASSERT_FALSE(missing.has_value());
    // The error carries the path, not just the key, so a missing mode in warp can be told from one
    // in warp2.
    EXPECT_TRUE(missing.error().contains(QStringLiteral("[warp.mode]")));
}

TEST(SingboxConfigOptionTest, RuleTextsAndEnumerationsMayBeMissing) {
    // A rule is read more leniently than the document around it: missing texts become nullopt, a
    // missing or null network means both networks, and a missing outbound means proxy. These are
    // the values of a default rule. nlohmann makes an object of a braced list of pairs when each
    // pair starts with a string.
    const auto sparse = SingboxRule::fromJson(Json{{"port", "53"}, {"network", nullptr}});
    ASSERT_TRUE(sparse.has_value());
    EXPECT_EQ(sparse->port, QStringLiteral("53"));
    EXPECT_EQ(sparse->domains, std::nullopt);
    EXPECT_EQ(sparse->network, RuleNetwork::tcpAndUdp);
    EXPECT_EQ(sparse->outbound, RuleOutbound::proxy);

    EXPECT_EQ(SingboxRule::fromJson(Json{{"network", ""}})->network, RuleNetwork::tcpAndUdp);
    EXPECT_EQ(SingboxRule::fromJson(Json{{"outbound", "bypass"}})->outbound, RuleOutbound::bypass);
    // The leniency covers absence only. A value that is present still has to be a known text of
    // the right kind.
    EXPECT_FALSE(SingboxRule::fromJson(Json{{"network", "quic"}}).has_value());
    EXPECT_FALSE(SingboxRule::fromJson(Json{{"ip", 10}}).has_value());
}

TEST(SingboxConfigOptionTest, UnknownKeysAreIgnored) {
    Json json = sampleDocument().toJson();
    // One unknown key at the top and one inside warp, since each object is read on its own.
    json["future-option"] = Json::array({1, 2});
    json["warp"]["future"] = true;
    const auto read = SingboxConfigOption::fromJson(json);
    ASSERT_TRUE(read.has_value());
    // Equality with the sample shows that the extra keys neither end up in the document nor
    // disturb the fields beside them.
    EXPECT_EQ(*read, sampleDocument());
}

TEST(SingboxConfigOptionTest, TextFormListsEveryFieldAndHidesTheWarpSecrets) {
    const QString text = sampleDocument().toString();
    // The printed form uses the C++ names, not the JSON ones: smartAbroad for smart-abroad, and
    // BalancerStrategy.stickySession for "sticky-sessions".
    EXPECT_TRUE(text.startsWith(
        QStringLiteral("SingboxConfigOption(region: ir, smartAbroad: true, smartProxyDomains: "
                       "[a.example, b.example], blockedDomains: [blocked.example], blockQuic: "
                       "true, balancerStrategy: BalancerStrategy.stickySession, ")));
    // 600 seconds are printed as hours, minutes and seconds with six decimals.
    EXPECT_TRUE(text.contains(QStringLiteral("urlTestInterval: 0:10:00.000000")));
    EXPECT_TRUE(text.contains(QStringLiteral(
        "SingboxRule(ruleSetUrl: null, domains: null, ip: null, port: null, protocol: null, "
        "network: RuleNetwork.tcpAndUdp, outbound: RuleOutbound.proxy)")));
    EXPECT_TRUE(text.contains(QStringLiteral("fragmentSize: OptionalRange(min: 10, max: 30)")));
    EXPECT_TRUE(text.contains(QStringLiteral("licenseKey: <hidden>")));
    EXPECT_TRUE(text.contains(QStringLiteral("accountId: account-1")));
    // Both WARP objects end their secrets in the same way, so searching for the endings covers w1
    // and w2 together.
    for (const auto* secret : {"-licence", "-token", "-wireguard"}) {
        EXPECT_FALSE(text.contains(QLatin1String(secret))) << secret;
    }
    // An empty secret prints as nothing instead of <hidden>, so a reader of the text can tell
    // whether one is set. The comma in the search proves that nothing stands between the name and
    // the next field.
    EXPECT_TRUE(SingboxWarpOption{}.toString().contains(QStringLiteral("licenseKey: ,")));
}
