/*
 * Turns the loosely typed options document into a start plan. fromOptions checks an option's type
 * before reading it, so a missing or ill-typed one leaves the default standing, while the redirect
 * rules and the DNS address go to their own parsers. A DNS address that cannot be used does not
 * stop the plan: the reason travels along in dnsError.
 */
#include "engine/StartPlan.h"

#include <cstdint>

namespace velqor::proxycore {

namespace {

// The options' "log-level" as v2ray names it.
std::string engineLogLevel(const nlohmann::ordered_json& options) {
    // A missing level counts as "warn"; a name not handled below, such as "fatal", falls through
    // to "error".
    const std::string level =
        options.is_object() && options.contains("log-level") && options["log-level"].is_string()
            ? options["log-level"].get<std::string>()
            : "warn";
    if (level == "trace" || level == "debug") {
        return "debug";
    }
    if (level == "info") {
        return "info";
    }
    if (level == "warn") {
        return "warning";
    }
    return "error";
}

}  // namespace

StartPlan StartPlan::fromOptions(const nlohmann::ordered_json& options) {
    // contains() has to come first: operator[] on a const document must not be given a missing
    // key.
    const auto option = [&](const char* key) -> const nlohmann::ordered_json* {
        return options.is_object() && options.contains(key) ? &options[key] : nullptr;
    };
    StartPlan plan;
    plan.engine.mixedPort = defaultMixedPort;
    if (const auto* port = option("mixed-port"); port != nullptr && port->is_number()) {
        plan.engine.mixedPort = port->get<int>();
    }
    if (const auto* lan = option("allow-connection-from-lan");
        lan != nullptr && lan->is_boolean()) {
        plan.engine.listenHost = lan->get<bool>() ? "0.0.0.0" : "127.0.0.1";
    }
    plan.engine.logLevel = engineLogLevel(options);
    plan.engine.redirect = RedirectPolicy::fromDocument(options);
    plan.engine.dnsUpstream = remoteDnsOf(options, &plan.dnsError);
    if (const auto* url = option("connection-test-url");
        url != nullptr && url->is_string() && !url->get<std::string>().empty()) {
        plan.testUrl = url->get<std::string>();
    }
    // The check precedes the cut to whole seconds: 1.9 becomes 1 second, while 0.5 is refused and
    // the default of 600 stays.
    if (const auto* interval = option("url-test-interval");
        interval != nullptr && interval->is_number() && interval->get<double>() >= 1) {
        plan.testInterval =
            std::chrono::seconds(static_cast<std::int64_t>(interval->get<double>()));
    }
    return plan;
}

std::optional<DnsUpstream> StartPlan::remoteDnsOf(const nlohmann::ordered_json& options,
                                                  std::string* error) {
    std::string address = "tcp://8.8.8.8";
    if (options.is_object() && options.contains("remote-dns-address") &&
        options["remote-dns-address"].is_string()) {
        address = options["remote-dns-address"].get<std::string>();
    }
    return DnsUpstream::parse(address, error);
}

}  // namespace velqor::proxycore
