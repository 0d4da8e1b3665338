/*
 * Checks the rules that turn raw proxy values into what the views show: flag images, grid columns,
 * delay figures and colours, the active proxy's delay indicator and the organisation badge. Each
 * rule is called directly, mostly over a table of inputs with values on both sides of its limits.
 * No holder or widget is built; only the texts need a Translations object.
 */
#include <gtest/gtest.h>

#include "core/localization/Translations.h"
#include "features/proxy/model/ActiveProxyDelayText.h"
#include "features/proxy/model/OrganisationBadge.h"
#include "features/proxy/model/ProxyTileRules.h"
#include "features/proxy/widget/ProxyViews.h"

namespace velqor {
namespace {

// The IP views' country flag: the code's own image in any case, Iran's
// lion-and-sun flag for "ir", the unknown flag for a code without an image
// and no image without a code.
TEST(ProxyViewRulesTest, FlagImageOfACountryCode) {
    const QString flags = QStringLiteral("qrc:/Velqor/App/assets/flags/");
    const std::vector<std::pair<QString, QString>> rows{
        {"de", flags + "de.svg"},      {"DE", flags + "de.svg"},
        {"us", flags + "us.svg"},      {"ir", flags + "ir-shir.svg"},
        {"IR", flags + "ir-shir.svg"}, {"zz", flags + "xx.svg"},
        {"d", flags + "xx.svg"},       {"", ""},
    };
    for (const auto& [code, image] : rows) {
        EXPECT_EQ(ProxyViews::flagImage(code), image) << code.toStdString();
    }
}

// With no exit address known, the IP views say so.
TEST(ProxyViewRulesTest, UnknownIpText) {
    const Translations english;
    EXPECT_EQ(english.pages().proxies().unknownIp(), "Unknown IP");
    // The lookup by key path must give the same text as the typed accessor above. It may find
    // nothing, hence the check before the value is taken out.
    const auto entry = english[QStringLiteral("pages.proxies.unknownIp")];
    ASSERT_TRUE(entry.has_value());
    EXPECT_EQ(std::get<QString>(*entry), "Unknown IP");
}

TEST(ProxyViewRulesTest, GridColumnsByWidth) {
    const std::vector<std::pair<double, int>> rows{{500, 1}, {535.9, 1}, {536, 2}, {803, 2},
                                                   {804, 3}, {100, 1},   {0, 1}};
    for (const auto& [width, columns] : rows) {
        EXPECT_EQ(ProxyTileRules::gridColumns(width), columns) << width;
    }
}

// A delay of 0 has no figure but takes the colour of a fast one. The colour changes at exactly 800
// and 1500, whereas the figure gives way to the cross only above 65000.
TEST(ProxyViewRulesTest, DelayFigureAndColourThresholds) {
    EXPECT_EQ(ProxyTileRules::delayText(0), "");
    EXPECT_EQ(ProxyTileRules::delayText(120), "120");
    EXPECT_EQ(ProxyTileRules::delayText(65000), "65000");
    EXPECT_EQ(ProxyTileRules::delayText(65001), "×");

    struct Row {
        qint64 delay;
        QRgb dark;
        QRgb light;
    };
    const std::vector<Row> rows{
        {0, 0xFF8BC34A, 0xFF4CAF50},    {799, 0xFF8BC34A, 0xFF4CAF50},
        {800, 0xFFFF9800, 0xFFFF6E40},  {1499, 0xFFFF9800, 0xFFFF6E40},
        {1500, 0xFFFF5252, 0xFFF44336}, {65001, 0xFFFF5252, 0xFFF44336},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.delay);
        EXPECT_EQ(ProxyTileRules::delayColor(row.delay, true).rgba(), row.dark);
        EXPECT_EQ(ProxyTileRules::delayColor(row.delay, false).rgba(), row.light);
    }
}

// Zero and negative delays both count as still testing. 65000 is the last real result and 65001
// the first timeout, the same limit as for the tile's figure. The visible text has a space before
// the unit, the accessibility label has none.
TEST(ProxyViewRulesTest, ActiveProxyDelayIndicator) {
    const Translations en;
    using Kind = ActiveProxyDelayText::Kind;
    struct Row {
        qint64 delay;
        Kind kind;
        QString text;
        QString label;
    };
    const std::vector<Row> rows{
        {-1, Kind::testing, "", "Delay: testing..."},
        {0, Kind::testing, "", "Delay: testing..."},
        {120, Kind::result, "120 ms", "Delay: 120ms"},
        {65000, Kind::result, "65000 ms", "Delay: 65000ms"},
        {65001, Kind::timeout, "Timeout", "Delay test timeout"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.delay);
        const auto shown = ActiveProxyDelayText::of(row.delay, en);
        EXPECT_EQ(shown.kind, row.kind);
        EXPECT_EQ(shown.text, row.text);
        EXPECT_EQ(shown.accessibilityLabel, row.label);
    }
}

// The order of the table is its priority. "Google Cloud via Cloudflare" contains two keywords and
// gets cloudflare, which stands earlier in the table although it comes later in the text. Moving a
// row can therefore change the badge of such names.
TEST(ProxyViewRulesTest, OrganisationBadgeTakesTheFirstKeywordInTableOrder) {
    QStringList keywords;
    for (const auto& row : OrganisationBadge::table()) {
        keywords << row.keyword;
    }
    EXPECT_EQ(keywords.join(','),
              "cloudflare,hetzner,ovh,azure,amazon,oracle,fastly,digitalocean,alibaba,google,"
              "starlink");

    const std::vector<std::pair<QString, QString>> rows{
        {"Cloudflare, Inc.", "cloudflare"},
        {"HETZNER Online GmbH", "hetzner"},
        {"Microsoft Azure Cloud", "azure"},
        {"Amazon.com, Inc.", "amazon"},
        {"Google Cloud via Cloudflare", "cloudflare"},
        {"Space Exploration (Starlink)", "starlink"},
        {"Some Local ISP", ""},
        {"", ""},
    };
    for (const auto& [organisation, keyword] : rows) {
        SCOPED_TRACE(organisation.toStdString());
        const auto found = OrganisationBadge::find(organisation);
        // An empty keyword in the rows above stands for no badge at all.
        EXPECT_EQ(found ? found->keyword : QString(), keyword);
    }
    EXPECT_EQ(OrganisationBadge::find("cloudflare")->color, QColor(0xF3, 0x80, 0x20));
    EXPECT_EQ(OrganisationBadge::find("starlink")->color, QColor(Qt::black));
}

}  // namespace
}  // namespace velqor
