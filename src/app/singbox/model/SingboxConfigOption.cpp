/*
 * Converts the options between their C++ form and the JSON document, and gives them a readable
 * text and a hash. Writing builds an ordered object field by field and delegates rules, TLS tricks
 * and both WARP parts to their own types. Reading mirrors this through a SingboxJsonReader, whose
 * exceptions are turned into an error value at the boundary. The JSON writer, the reader, the text
 * and the hash each list the fields by hand, so a new field has to be added to all four.
 */
#include "singbox/model/SingboxConfigOption.h"

#include <QHashFunctions>

#include "core/db/converters/IntervalInSecondsConverter.h"
#include "singbox/model/SingboxJsonReader.h"
#include "singbox/model/SingboxValueText.h"

namespace velqor {

namespace {

// Starts from an explicit array so that an empty list is written as [] and not as null, which
// textList would reject on reading.
nlohmann::ordered_json textArray(const QStringList& list) {
    nlohmann::ordered_json array = nlohmann::ordered_json::array();
    for (const auto& text : list) {
        array.push_back(text.toStdString());
    }
    return array;
}

// Gives the key text of an enumeration as the UTF-8 std::string that the JSON library stores.
template <KeyedEnum E>
std::string keyOf(E value) {
    return enumKey(value).toStdString();
}

}  // namespace

// The ordered object keeps insertion order, so the order of these assignments is the order of keys
// in the document. Each key text must match the one in fromJson exactly, or a written document
// could not be read back.
nlohmann::ordered_json SingboxConfigOption::toJson() const {
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    json["region"] = region.toStdString();
    json["smart-abroad"] = smartAbroad;
    json["smart-proxy-domains"] = textArray(smartProxyDomains);
    json["blocked-domains"] = textArray(blockedDomains);
    json["block-quic"] = blockQuic;
    json["balancer-strategy"] = keyOf(balancerStrategy);
    json["block-ads"] = blockAds;
    json["use-xray-core-when-possible"] = useXrayCoreWhenPossible;
    json["execute-config-as-is"] = executeConfigAsIs;
    json["log-level"] = keyOf(logLevel);
    json["resolve-destination"] = resolveDestination;
    json["ipv6-mode"] = keyOf(ipv6Mode);
    json["remote-dns-address"] = remoteDnsAddress.toStdString();
    json["remote-dns-domain-strategy"] = keyOf(remoteDnsDomainStrategy);
    json["direct-dns-address"] = directDnsAddress.toStdString();
    json["direct-dns-domain-strategy"] = keyOf(directDnsDomainStrategy);
    json["mixed-port"] = mixedPort;
    json["tproxy-port"] = tproxyPort;
    json["direct-port"] = directPort;
    json["redirect-port"] = redirectPort;
    json["tun-implementation"] = keyOf(tunImplementation);
    json["mtu"] = mtu;
    json["strict-route"] = strictRoute;
    json["connection-test-url"] = connectionTestUrl.toStdString();
    // The field counts microseconds but the document counts seconds: 600 in the JSON stands for
    // 600000000 in memory.
    json["url-test-interval"] = IntervalInSecondsConverter::toJson(urlTestInterval);
    json["enable-clash-api"] = enableClashApi;
    json["clash-api-port"] = clashApiPort;
    json["enable-tun"] = enableTun;
    json["enable-tun-service"] = enableTunService;
    json["set-system-proxy"] = setSystemProxy;
    json["bypass-lan"] = bypassLan;
    json["allow-connection-from-lan"] = allowConnectionFromLan;
    json["enable-fake-dns"] = enableFakeDns;
    json["independent-dns-cache"] = independentDnsCache;
    // Built separately so that having no rules still gives [], since objectList accepts nothing
    // but an array.
    nlohmann::ordered_json ruleArray = nlohmann::ordered_json::array();
    for (const auto& rule : rules) {
        ruleArray.push_back(rule.toJson());
    }
    json["rules"] = std::move(ruleArray);
    json["tls-tricks"] = tlsTricks.toJson();
    json["warp"] = warp.toJson();
    json["warp2"] = warp2.toJson();
    return json;
}

QString SingboxConfigOption::toJsonText() const {
    return QString::fromStdString(toJson().dump());
}

// Fills a local value key by key and stops at the first one that does not fit, so the order of the
// reads decides which error is reported. A failure discards the partly filled value, and the
// caller gets either complete options or an error text.
tl::expected<SingboxConfigOption, QString> SingboxConfigOption::fromJson(
    const nlohmann::ordered_json& json) {
    try {
        const SingboxJsonReader reader(json);
        SingboxConfigOption options;
        options.region = reader.text("region");
        options.smartAbroad = reader.boolean("smart-abroad");
        options.smartProxyDomains = reader.textList("smart-proxy-domains");
        options.blockedDomains = reader.textList("blocked-domains");
        options.blockQuic = reader.boolean("block-quic");
        options.balancerStrategy = reader.enumeration<BalancerStrategy>("balancer-strategy");
        options.blockAds = reader.boolean("block-ads");
        options.useXrayCoreWhenPossible = reader.boolean("use-xray-core-when-possible");
        options.executeConfigAsIs = reader.boolean("execute-config-as-is");
        options.logLevel = reader.enumeration<LogLevel>("log-level");
        options.resolveDestination = reader.boolean("resolve-destination");
        options.ipv6Mode = reader.enumeration<IPv6Mode>("ipv6-mode");
        options.remoteDnsAddress = reader.text("remote-dns-address");
        options.remoteDnsDomainStrategy =
            reader.enumeration<DomainStrategy>("remote-dns-domain-strategy");
        options.directDnsAddress = reader.text("direct-dns-address");
        options.directDnsDomainStrategy =
            reader.enumeration<DomainStrategy>("direct-dns-domain-strategy");
        options.mixedPort = reader.integer("mixed-port");
        options.tproxyPort = reader.integer("tproxy-port");
        options.directPort = reader.integer("direct-port");
        options.redirectPort = reader.integer("redirect-port");
        options.tunImplementation = reader.enumeration<TunImplementation>("tun-implementation");
        options.mtu = reader.integer("mtu");
        options.strictRoute = reader.boolean("strict-route");
        options.connectionTestUrl = reader.text("connection-test-url");
        // A fraction is dropped before the unit changes: 60.9 is read as 60 seconds and stored as
        // 60000000 microseconds.
        options.urlTestInterval = reader.seconds("url-test-interval");
        options.enableClashApi = reader.boolean("enable-clash-api");
        options.clashApiPort = reader.integer("clash-api-port");
        options.enableTun = reader.boolean("enable-tun");
        // Missing or null gives false here, but a value of another kind, such as the string
        // "true", still fails.
        options.enableTunService = reader.booleanOr("enable-tun-service", false);
        options.setSystemProxy = reader.boolean("set-system-proxy");
        options.bypassLan = reader.boolean("bypass-lan");
        options.allowConnectionFromLan = reader.boolean("allow-connection-from-lan");
        options.enableFakeDns = reader.boolean("enable-fake-dns");
        options.independentDnsCache = reader.boolean("independent-dns-cache");
        // Each element is a reader that points into the JSON passed by the caller and carries its
        // index in its path, so an error in the second rule names "rules[1]". One bad rule fails
        // the whole document.
        for (const auto& rule : reader.objectList("rules")) {
            options.rules.push_back(SingboxRule::readFrom(rule));
        }
        // The nested readers carry their parent key as a path prefix, which tells an error under
        // "warp" from the same key under "warp2".
        options.tlsTricks = SingboxTlsTricks::readFrom(reader.object("tls-tricks"));
        options.warp = SingboxWarpOption::readFrom(reader.object("warp"));
        options.warp2 = SingboxWarpOption::readFrom(reader.object("warp2"));
        return options;
    } catch (const SingboxJsonReader::Error& error) {
        return tl::unexpected(error.text());
    }
}

// Labels are the C++ field names, not the kebab-case JSON keys, so this text cannot be fed back to
// fromJson. The WARP parts must go through their own toString, which hides their secrets; their
// JSON would reveal them.
QString SingboxConfigOption::toString() const {
    using V = SingboxValueText;
    // Rules are rendered to strings first, so that the list can be formatted by the same helper as
    // the domain lists.
    QStringList ruleTexts;
    for (const auto& rule : rules) {
        ruleTexts << rule.toString();
    }
    // A list of pairs and not a map, because a map could reorder the fields and the text must
    // follow their declared order.
    const QList<std::pair<const char*, QString>> fields{
        {"region", V::of(region)},
        {"smartAbroad", V::of(smartAbroad)},
        {"smartProxyDomains", V::of(smartProxyDomains)},
        {"blockedDomains", V::of(blockedDomains)},
        {"blockQuic", V::of(blockQuic)},
        {"balancerStrategy", V::of(balancerStrategy)},
        {"blockAds", V::of(blockAds)},
        {"useXrayCoreWhenPossible", V::of(useXrayCoreWhenPossible)},
        {"executeConfigAsIs", V::of(executeConfigAsIs)},
        {"logLevel", V::of(logLevel)},
        {"resolveDestination", V::of(resolveDestination)},
        {"ipv6Mode", V::of(ipv6Mode)},
        {"remoteDnsAddress", V::of(remoteDnsAddress)},
        {"remoteDnsDomainStrategy", V::of(remoteDnsDomainStrategy)},
        {"directDnsAddress", V::of(directDnsAddress)},
        {"directDnsDomainStrategy", V::of(directDnsDomainStrategy)},
        {"mixedPort", V::of(mixedPort)},
        {"tproxyPort", V::of(tproxyPort)},
        {"directPort", V::of(directPort)},
        {"redirectPort", V::of(redirectPort)},
        {"tunImplementation", V::of(tunImplementation)},
        {"mtu", V::of(mtu)},
        {"strictRoute", V::of(strictRoute)},
        {"connectionTestUrl", V::of(connectionTestUrl)},
        {"urlTestInterval", V::of(urlTestInterval)},
        {"enableClashApi", V::of(enableClashApi)},
        {"clashApiPort", V::of(clashApiPort)},
        {"enableTun", V::of(enableTun)},
        {"enableTunService", V::of(enableTunService)},
        {"setSystemProxy", V::of(setSystemProxy)},
        {"bypassLan", V::of(bypassLan)},
        {"allowConnectionFromLan", V::of(allowConnectionFromLan)},
        {"enableFakeDns", V::of(enableFakeDns)},
        {"independentDnsCache", V::of(independentDnsCache)},
        {"rules", V::of(ruleTexts)},
        {"tlsTricks", tlsTricks.toString()},
        {"warp", warp.toString()},
        {"warp2", warp2.toString()},
    };
    QStringList parts;
    for (const auto& [name, value] : fields) {
        parts << QString::fromLatin1(name) + QStringLiteral(": ") + value;
    }
    return QStringLiteral("SingboxConfigOption(") + parts.join(QStringLiteral(", ")) +
           QLatin1Char(')');
}

// Feeds the seed through several groups, each starting from the result of the one before, so every
// group affects the final value. Equality compares all fields, so anything mixed in here must also
// be part of equality; otherwise equal options could hash differently and be lost in hashed
// containers. Enumerations go in as their integer values.
size_t qHash(const SingboxConfigOption& o, size_t seed) noexcept {
    seed = qHashMulti(seed, o.region, o.smartAbroad, o.smartProxyDomains, o.blockedDomains,
                      o.blockQuic, static_cast<int>(o.balancerStrategy), o.blockAds,
                      o.useXrayCoreWhenPossible, o.executeConfigAsIs);
    seed = qHashMulti(seed, static_cast<int>(o.logLevel), o.resolveDestination,
                      static_cast<int>(o.ipv6Mode), o.remoteDnsAddress,
                      static_cast<int>(o.remoteDnsDomainStrategy), o.directDnsAddress,
                      static_cast<int>(o.directDnsDomainStrategy), o.mixedPort, o.tproxyPort);
    seed = qHashMulti(seed, o.directPort, o.redirectPort, static_cast<int>(o.tunImplementation),
                      o.mtu, o.strictRoute, o.connectionTestUrl,
                      static_cast<qint64>(o.urlTestInterval.count()), o.enableClashApi,
                      o.clashApiPort);
    seed = qHashMulti(seed, o.enableTun, o.enableTunService, o.setSystemProxy, o.bypassLan,
                      o.allowConnectionFromLan, o.enableFakeDns, o.independentDnsCache);
    // The range hash depends on order, in line with the element-by-element equality of the rules,
    // and an empty list leaves the seed unchanged.
    seed = qHashRange(o.rules.begin(), o.rules.end(), seed);
    return qHashMulti(seed, o.tlsTricks, o.warp, o.warp2);
}

}  // namespace velqor
