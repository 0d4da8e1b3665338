/*
 * Checks the route tables built for narrow and wide windows, with and without profiles, and the
 * lookups over them. Two helpers flatten a configuration into one line of text per route, so a
 * whole table is compared with a list of strings, order included. Other tests turn route names
 * into locations, and the parameterised one goes the other way, from a location to the chain of
 * routes that leads to its page.
 */
#include <gtest/gtest.h>

#include <QStringList>

#include "core/router/RoutingConfig.h"

namespace velqor {
namespace {

// name -> "full location | page | branch name or 'root' | transition | parent"
QString describe(const RoutingConfig& config, const RouteDef& route) {
    // A negative index marks a route outside the branches, such as login; it must not reach at(),
    // which needs a valid index.
    const QString branch =
        route.branch < 0 ? QStringLiteral("root") : config.branches.at(route.branch);
    const QString transition = route.transition ? enumName(*route.transition) : QString("page");
    return QStringLiteral("%1 %2 %3 %4 %5 %6")
        .arg(route.name, route.fullPath, route.page, branch, transition, route.parent);
}

QStringList table(const RoutingConfig& config) {
    QStringList lines;
    for (const auto& route : config.routes) {
        // A route without a parent leaves a space at the end of its line; trimming lets the
        // expected text stop at the transition.
        lines << describe(config, route).trimmed();
    }
    return lines;
}

TEST(RoutingConfig, NarrowWindowTable) {
    // The first argument is the narrow-window flag, the second whether a profile exists. Even with
    // a profile a narrow window gets no profiles branch: the details hang under home, and logs and
    // about under settings.
    const auto config = RoutingConfig::build(true, true);
    EXPECT_EQ(config.branches, (QStringList{"home", "settings"}));
    EXPECT_EQ(config.redirectLimit, 5);
    // perAppProxy shows how nesting reads in a row: its parent is routeOptions, so its path
    // extends /settings/route-options, while its branch is still settings.
    const QStringList expected{
        "home /home HomePage home page",
        "proxies /home/proxies ProxiesOverviewPage home fade home",
        "profileDetails /home/profile-details/:id ProfileDetailsPage home fade home",
        "settings /settings SettingsPage settings page",
        "general /settings/general GeneralPage settings slide settings",
        "routeOptions /settings/route-options RouteOptionsPage settings slide settings",
        "perAppProxy /settings/route-options/per-app-proxy PerAppProxyPage settings slide "
        "routeOptions",
        "inboundOptions /settings/inbound-options InboundOptionsPage settings slide settings",
        "tlsTricks /settings/tls-tricks TlsTricksPage settings slide settings",
        "warpOptions /settings/warp-options WarpOptionsPage settings slide settings",
        "logs /settings/logs LogsPage settings slide settings",
        "about /settings/about AboutPage settings slide settings",
        "login /login LoginPage root page",
    };
    EXPECT_EQ(table(config), expected);
}

TEST(RoutingConfig, WideWindowTableWithAndWithoutProfiles) {
    const auto withProfiles = RoutingConfig::build(false, true);
    EXPECT_EQ(withProfiles.branches,
              (QStringList{"home", "profiles", "settings", "logs", "about"}));
    const QStringList expected{
        "home /home HomePage home page",
        "proxies /home/proxies ProxiesOverviewPage home fade home",
        "profiles /profiles ProfilesPage profiles page",
        "profileDetails /profiles/:id ProfileDetailsPage profiles fade profiles",
        "settings /settings SettingsPage settings page",
        "general /settings/general GeneralPage settings slide settings",
        "routeOptions /settings/route-options RouteOptionsPage settings slide settings",
        "perAppProxy /settings/route-options/per-app-proxy PerAppProxyPage settings slide "
        "routeOptions",
        "inboundOptions /settings/inbound-options InboundOptionsPage settings slide settings",
        "tlsTricks /settings/tls-tricks TlsTricksPage settings slide settings",
        "warpOptions /settings/warp-options WarpOptionsPage settings slide settings",
        "logs /logs LogsPage logs page",
        "about /about AboutPage about page",
        "login /login LoginPage root page",
    };
    EXPECT_EQ(table(withProfiles), expected);

    // Without profiles the details route goes together with its branch; home does not take it over
    // as it does in a narrow window.
    const auto without = RoutingConfig::build(false, false);
    EXPECT_EQ(without.branches, (QStringList{"home", "settings", "logs", "about"}));
    EXPECT_EQ(without.findByName("profiles"), nullptr);
    EXPECT_EQ(without.findByName("profileDetails"), nullptr) << "no details route without profiles";
}

TEST(RoutingConfig, BranchRootsCarryTheirFocusScopeAndSettingsRefusesPop) {
    const auto config = RoutingConfig::build(false, true);
    for (const auto& name : config.branches) {
        const auto* root = config.findByName(name);
        ASSERT_NE(root, nullptr) << name.toStdString();
        EXPECT_EQ(root->focusScope, name);
        // The comparison checks both directions: settings must refuse a pop, and the other four
        // branch roots must not.
        EXPECT_EQ(root->refusesPop, name == "settings");
    }
    EXPECT_TRUE(config.findByName("general")->focusScope.isEmpty());
}

TEST(RoutingConfig, LoadingConfigHasOneUnnamedRoute) {
    const auto config = RoutingConfig::loadingConfig();
    EXPECT_TRUE(config.loading);
    ASSERT_EQ(config.routes.size(), 1u);
    EXPECT_EQ(config.routes[0].fullPath, "/home");
    // The route has the path /home but no name, so lookups by name find nothing although the
    // location exists.
    EXPECT_EQ(config.findByName("home"), nullptr);
    EXPECT_FALSE(config.namedLocation("home"));
}

TEST(RoutingConfig, NamedLocations) {
    const auto narrow = RoutingConfig::build(true, false);
    const auto wide = RoutingConfig::build(false, true);
    EXPECT_EQ(narrow.namedLocation("perAppProxy"), "/settings/route-options/per-app-proxy");
    EXPECT_EQ(narrow.namedLocation("logs"), "/settings/logs");
    EXPECT_EQ(wide.namedLocation("logs"), "/logs");
    // The value is percent-encoded into the path; a match case below decodes the same text back to
    // "a b".
    EXPECT_EQ(narrow.namedLocation("profileDetails", {{"id", "a b"}}),
              "/home/profile-details/a%20b");
    EXPECT_EQ(wide.namedLocation("profileDetails", {{"id", "42"}}), "/profiles/42");
    // An unfilled :id gives no location at all, not one that still contains the placeholder.
    EXPECT_FALSE(wide.namedLocation("profileDetails")) << "a missing parameter";
    EXPECT_FALSE(wide.namedLocation("nothing"));
}

struct MatchCase {
    bool isMobile;
    const char* location;
    // "" for no match, else the chain's route names joined with ">" and the id
    const char* chain;
};

class RoutingConfigMatch : public ::testing::TestWithParam<MatchCase> {};

TEST_P(RoutingConfigMatch, ResolvesTheChainFromTheBranchRoot) {
    const auto& c = GetParam();
    // A profile is present in every case, so the lack of a match for /profiles comes from the
    // narrow layout.
    const auto config = RoutingConfig::build(c.isMobile, true);
    const auto match = config.match(QString::fromUtf8(c.location));
    if (QString(c.chain).isEmpty()) {
        EXPECT_FALSE(match) << c.location;
        return;
    }
    ASSERT_TRUE(match) << c.location;
    QStringList names;
    for (const auto& route : match->chain) {
        names << route.name;
    }
    QString described = names.join('>');
    if (match->params.contains("id")) {
        described += " id=" + match->params.value("id");
    }
    EXPECT_EQ(described, QString(c.chain)) << c.location;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RoutingConfigMatch,
    ::testing::Values(MatchCase{false, "/", ""}, MatchCase{false, "", ""},
                      MatchCase{false, "/nowhere", ""}, MatchCase{false, "/home", "home"},
                      MatchCase{false, "/home?url=x", "home"},
                      MatchCase{false, "/home/proxies", "home>proxies"},
                      MatchCase{false, "/settings/route-options/per-app-proxy",
                                "settings>routeOptions>perAppProxy"},
                      MatchCase{false, "/profiles/7", "profiles>profileDetails id=7"},
                      MatchCase{true, "/home/profile-details/a%20b", "home>profileDetails id=a b"},
                      MatchCase{false, "/home/profile-details/1", ""},
                      MatchCase{true, "/profiles", ""}, MatchCase{true, "/logs", ""},
                      MatchCase{true, "/settings/logs", "settings>logs"},
                      MatchCase{false, "/settings/logs", ""}, MatchCase{false, "/login", "login"},
                      MatchCase{false, "sing-box://import?url=x", ""}));

}  // namespace
}  // namespace velqor
