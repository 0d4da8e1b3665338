/*
 * Runs option documents through StartPlan::fromOptions and compares the resulting plan field by
 * field. The expected values start out as the defaults, so a case states its options and what they
 * change, and a case that states nothing more checks that the defaults stay.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "engine/StartPlan.h"

namespace velqor::proxycore {
namespace {

using namespace std::chrono_literals;

// The initialisers below are the plan expected from an empty document. Cases name the fields they
// set, which the language allows just in the order of declaration, so a new field needs its place
// chosen with that in mind.
struct PlanCase {
    const char* name;
    const char* options;
    int mixedPort = StartPlan::defaultMixedPort;
    std::string listenHost = "127.0.0.1";
    std::string logLevel = "warning";
    std::string testUrl = StartPlan::defaultTestUrl;
    std::chrono::seconds testInterval = StartPlan::defaultTestInterval;
    // Empty is not the same as the default: it stands for an address that was given but that the
    // core cannot ask.
    std::optional<DnsUpstream> dns = DnsUpstream{"8.8.8.8", 53};
};

// Each option on its own, ill-typed and out-of-range values included: a
// value the core cannot use leaves the default, never a half-read plan.
TEST(StartPlanTest, ReadsEachOptionOrKeepsItsDefault) {
    // Fractions are cut, not rounded: 2080.9 gives 2080 and 1.5 gives 1 s, while 0.5 would give 0
    // and so keeps the default interval. For the log level a wrong type and an unknown word
    // differ: the number 3 leaves "warning", but "loud" becomes "error".
    const PlanCase cases[] = {
        {.name = "empty document", .options = "{}"},
        {.name = "not an object", .options = "[1, 2]"},
        {.name = "mixed port", .options = R"({"mixed-port": 2080})", .mixedPort = 2080},
        {.name = "fractional port", .options = R"({"mixed-port": 2080.9})", .mixedPort = 2080},
        {.name = "port as text", .options = R"({"mixed-port": "2080"})"},
        {.name = "lan allowed",
         .options = R"({"allow-connection-from-lan": true})",
         .listenHost = "0.0.0.0"},
        {.name = "lan refused", .options = R"({"allow-connection-from-lan": false})"},
        {.name = "lan as text", .options = R"({"allow-connection-from-lan": "true"})"},
        {.name = "trace", .options = R"({"log-level": "trace"})", .logLevel = "debug"},
        {.name = "debug", .options = R"({"log-level": "debug"})", .logLevel = "debug"},
        {.name = "info", .options = R"({"log-level": "info"})", .logLevel = "info"},
        {.name = "warn", .options = R"({"log-level": "warn"})", .logLevel = "warning"},
        {.name = "error", .options = R"({"log-level": "error"})", .logLevel = "error"},
        {.name = "unknown level", .options = R"({"log-level": "loud"})", .logLevel = "error"},
        {.name = "level as number", .options = R"({"log-level": 3})"},
        {.name = "test url",
         .options = R"({"connection-test-url": "http://127.0.0.1:8080/ok"})",
         .testUrl = "http://127.0.0.1:8080/ok"},
        {.name = "empty test url", .options = R"({"connection-test-url": ""})"},
        {.name = "interval", .options = R"({"url-test-interval": 30})", .testInterval = 30s},
        {.name = "fractional interval",
         .options = R"({"url-test-interval": 1.5})",
         .testInterval = 1s},
        {.name = "interval under a second", .options = R"({"url-test-interval": 0.5})"},
        {.name = "negative interval", .options = R"({"url-test-interval": -10})"},
        {.name = "interval as text", .options = R"({"url-test-interval": "30"})"},
        {.name = "remote dns",
         .options = R"({"remote-dns-address": "udp://192.0.2.53:5353"})",
         .dns = DnsUpstream{"192.0.2.53", 5353}},
        {.name = "remote dns the core cannot ask",
         .options = R"({"remote-dns-address": "https://192.0.2.53/dns-query"})",
         .dns = std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto plan = StartPlan::fromOptions(nlohmann::ordered_json::parse(c.options));
        // All fields are compared in all cases, so an option that also disturbs a neighbouring
        // value is noticed.
        EXPECT_EQ(plan.engine.mixedPort, c.mixedPort);
        EXPECT_EQ(plan.engine.listenHost, c.listenHost);
        EXPECT_EQ(plan.engine.logLevel, c.logLevel);
        EXPECT_EQ(plan.testUrl, c.testUrl);
        EXPECT_EQ(plan.testInterval, c.testInterval);
        EXPECT_EQ(plan.engine.dnsUpstream, c.dns);
        // The error text and the upstream exclude each other: there is a reason exactly when there
        // is no server to ask.
        EXPECT_EQ(plan.dnsError.empty(), c.dns.has_value());
        // The options describe no outbounds, so the plan must not contain any at this stage.
        EXPECT_TRUE(plan.engine.outbounds.empty());
    }
}

}  // namespace
}  // namespace velqor::proxycore
