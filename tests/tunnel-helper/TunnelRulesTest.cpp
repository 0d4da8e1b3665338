/*
 * Checks the nftables text that TunnelRules produces, as plain strings and without loading it, so
 * no root or helper is needed. Two tests pin the complete rule set, one pins the order of the
 * rules for other inputs, and the rest cover the removal and listing commands and the paths that
 * may be quoted.
 */
#include <gtest/gtest.h>

#include "TunnelRules.h"

using velqor::helper::CgroupExclusion;
using velqor::helper::TunnelRules;

namespace {

const CgroupExclusion kCore{QStringLiteral("unified/velqor-4242"), 1};

// Leaves the table's brace open, so that a test can append either the brace or the strict chain.
// The cgroup rule comes first because the core's own connections would otherwise be redirected
// back into the core.
const QString kRedirectChain = QStringLiteral(
    "table inet velqor {\n"
    "\tflags owner\n"
    "\tchain to_core {\n"
    "\t\ttype nat hook output priority -100; policy accept;\n"
    "\t\tsocket cgroupv2 level 1 \"unified/velqor-4242\" return\n"
    "\t\tfib daddr type local return\n"
    "\t\tmeta l4proto { tcp, udp } th dport 53 redirect to :12334\n"
    "\t\tip6 daddr fe80::/10 return\n"
    "\t\tmeta l4proto tcp redirect to :12334\n"
    "\t}\n");

}  // namespace

TEST(TunnelRules, WithoutStrictRoutingRedirectsTcpAndDnsAndLeavesOtherUdpAlone) {
    // Other UDP matches no redirect here and falls through to the accept policy.
    EXPECT_EQ(TunnelRules::ruleSet(12334, false, kCore), kRedirectChain + "}\n");
}

TEST(TunnelRules, StrictRoutingRefusesUdpThatWouldLeaveForTheInternet) {
    EXPECT_EQ(TunnelRules::ruleSet(12334, true, kCore),
              kRedirectChain +
                  "\tchain strict_route {\n"
                  "\t\ttype filter hook output priority filter; policy accept;\n"
                  "\t\tmeta l4proto != udp accept\n"
                  "\t\tsocket cgroupv2 level 1 \"unified/velqor-4242\" accept\n"
                  "\t\tfib daddr type { local, broadcast, multicast } accept\n"
                  "\t\tudp dport { 67, 68, 546, 547 } accept\n"
                  "\t\tip daddr { 10.0.0.0/8, 169.254.0.0/16, 172.16.0.0/12, "
                  "192.168.0.0/16 } accept\n"
                  "\t\tip6 daddr { fc00::/7, fe80::/10 } accept\n"
                  "\t\treject\n"
                  "\t}\n"
                  "}\n");
}

TEST(TunnelRules, OrdersTheExceptionsAroundTheDnsRedirect) {
    // The core's own sockets and the machine's own addresses come first; DNS is
    // redirected before any LAN or link-local exception, so a router's
    // resolver is asked through the core too.
    for (const bool strict : {false, true}) {
        // A blank in the path and a level other than 1 show that both values are carried into the
        // rule.
        const QString text = TunnelRules::ruleSet(2080, strict, {"user.slice/a b/velqor-7", 3});
        const auto at = [&](const char* line) { return text.indexOf(QLatin1String(line)); };
        EXPECT_LT(at("socket cgroupv2 level 3 \"user.slice/a b/velqor-7\" return"),
                  at("fib daddr type local return"));
        EXPECT_LT(at("fib daddr type local return"), at("th dport 53 redirect to :2080"));
        EXPECT_LT(at("th dport 53 redirect to :2080"), at("ip6 daddr fe80::/10 return"));
        EXPECT_LT(at("ip6 daddr fe80::/10 return"), at("meta l4proto tcp redirect to :2080"));
        EXPECT_EQ(text.contains("reject"), strict);
    }
}

TEST(TunnelRules, RemovesAndListsTheSameTable) {
    // Both must name the table that ruleSet declares, or a removal would leave the rules loaded.
    EXPECT_EQ(TunnelRules::removal(), "delete table inet velqor\n");
    EXPECT_EQ(TunnelRules::listing(), "list table inet velqor\n");
}

TEST(TunnelRules, QuotesOnlyPrintablePathsWithoutQuotes) {
    struct Case {
        QString path;
        bool quotable;
    } cases[] = {
        {"unified/velqor-1", true},
        {"user.slice/app-gnome\\x2dterminal.scope/velqor-1", true},
        {"with blank/velqor-1", true},
        {"", false},
        {"a\"b", false},
        {"a\nb", false},
        {QString("a") + QChar(0x7f), false},
    };
    // The path stands between double quotes on one line of the rules, so a quote or a newline
    // would break out of it. 0x7f is the control character just after the last printable ASCII
    // one.
    for (const auto& c : cases) {
        EXPECT_EQ(TunnelRules::isQuotable(c.path), c.quotable) << c.path.toStdString();
    }
}
