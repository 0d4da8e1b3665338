#pragma once

#include <QString>
#include <nlohmann/json.hpp>
#include <optional>
#include <tl/expected.hpp>

#include "singbox/model/RuleNetwork.h"
#include "singbox/model/RuleOutbound.h"

namespace velqor {

class SingboxJsonReader;

// One routing rule of the options document. Its JSON object always has the
// seven keys "rule-set-url", "domains", "ip", "port", "protocol", "network"
// and "outbound", in this order; absent texts are written as null.
struct SingboxRule {
    std::optional<QString> ruleSetUrl;
    std::optional<QString> domains;
    std::optional<QString> ip;
    std::optional<QString> port;
    std::optional<QString> protocol;
    RuleNetwork network = RuleNetwork::tcpAndUdp;
    RuleOutbound outbound = RuleOutbound::proxy;

    nlohmann::ordered_json toJson() const;
    // The texts may be missing or null; a missing or null "network" or
    // "outbound" reads as `tcpAndUdp` or `proxy`; any other value of the
    // wrong kind, or an unknown enumeration text, fails.
    static tl::expected<SingboxRule, QString> fromJson(const nlohmann::ordered_json& json);
    // The same on a reader; throws SingboxJsonReader::Error.
    static SingboxRule readFrom(const SingboxJsonReader& reader);

    // "SingboxRule(ruleSetUrl: null, ..., outbound: RuleOutbound.proxy)".
    QString toString() const;

    friend bool operator==(const SingboxRule&, const SingboxRule&) = default;
};

size_t qHash(const SingboxRule& rule, size_t seed = 0) noexcept;

}  // namespace velqor
