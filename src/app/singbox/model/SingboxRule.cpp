/*
 * Converts one routing rule to and from JSON and gives it a text and a hash. The options document
 * reads its rules through readFrom, which lets errors propagate to the outer catch; fromJson wraps
 * the same reading for a standalone rule and returns the error as a value.
 */
#include "singbox/model/SingboxRule.h"

#include <QHashFunctions>

#include "singbox/model/SingboxJsonReader.h"
#include "singbox/model/SingboxValueText.h"

namespace velqor {

namespace {

// An absent text is written as null so that the key is still present; optionalText reads null back
// as absent.
nlohmann::ordered_json textOrNull(const std::optional<QString>& text) {
    return text ? nlohmann::ordered_json(text->toStdString()) : nlohmann::ordered_json();
}

// Present texts give odd values and an absent one gives 0, so the two never coincide: a text hash
// of 5 becomes 11, and 0 becomes 1.
size_t hashOf(const std::optional<QString>& text) {
    return text ? ::qHash(*text) * 2 + 1 : size_t{0};
}

}  // namespace

nlohmann::ordered_json SingboxRule::toJson() const {
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    json["rule-set-url"] = textOrNull(ruleSetUrl);
    json["domains"] = textOrNull(domains);
    json["ip"] = textOrNull(ip);
    json["port"] = textOrNull(port);
    json["protocol"] = textOrNull(protocol);
    json["network"] = enumKey(network).toStdString();
    json["outbound"] = enumKey(outbound).toStdString();
    return json;
}

SingboxRule SingboxRule::readFrom(const SingboxJsonReader& reader) {
    SingboxRule rule;
    rule.ruleSetUrl = reader.optionalText("rule-set-url");
    rule.domains = reader.optionalText("domains");
    rule.ip = reader.optionalText("ip");
    rule.port = reader.optionalText("port");
    rule.protocol = reader.optionalText("protocol");
    // The fallbacks cover only a missing or null key; an unsupported text still throws.
    rule.network = reader.enumerationOr("network", RuleNetwork::tcpAndUdp);
    rule.outbound = reader.enumerationOr("outbound", RuleOutbound::proxy);
    return rule;
}

tl::expected<SingboxRule, QString> SingboxRule::fromJson(const nlohmann::ordered_json& json) {
    try {
        // Errors of a standalone rule start at "rule", as in "[rule.port]", where a rule inside
        // the options has its list index.
        return readFrom(SingboxJsonReader(json, QStringLiteral("rule")));
    } catch (const SingboxJsonReader::Error& error) {
        return tl::unexpected(error.text());
    }
}

QString SingboxRule::toString() const {
    using V = SingboxValueText;
    return QStringLiteral(
               "SingboxRule(ruleSetUrl: %1, domains: %2, ip: %3, port: %4, protocol: %5, "
               "network: %6, outbound: %7)")
        .arg(V::of(ruleSetUrl), V::of(domains), V::of(ip), V::of(port), V::of(protocol),
             V::of(network), V::of(outbound));
}

size_t qHash(const SingboxRule& rule, size_t seed) noexcept {
    return qHashMulti(seed, hashOf(rule.ruleSetUrl), hashOf(rule.domains), hashOf(rule.ip),
                      hashOf(rule.port), hashOf(rule.protocol), static_cast<int>(rule.network),
                      static_cast<int>(rule.outbound));
}

}  // namespace velqor
