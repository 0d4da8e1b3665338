/*
 * Checks the wording shown for a subscription: the remaining-time line with its alert flag, the
 * traffic line with its accessibility label, and the ratio for the bar. Each case feeds counters,
 * an expiry and a fixed current time into one texts object and compares what it returns, so the
 * day counts do not depend on when the tests run. Three tests use English and the C locale through
 * a shared helper, while the fourth builds every language and pairs it with its own number format.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "core/localization/AppLocale.h"
#include "core/localization/TranslationLoadFailure.h"
#include "core/localization/Translations.h"
#include "features/profile/model/SubscriptionInfoTexts.h"
#include "support/RunTask.h"

namespace velqor {
namespace {

const QDateTime kTextsNow = QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC);
constexpr qint64 kTextsGiB = 1073741824;
constexpr qint64 kTextsHour = 3600;
constexpr qint64 kTextsDay = 24 * kTextsHour;
// The total that stands for no traffic limit.
constexpr qint64 kTextsNoLimit = 920233720369;

SubscriptionInfoTexts subscriptionTexts(qint64 upload, qint64 download, qint64 total,
                                        QDateTime expire) {
    // Static, so the texts object handed back stays usable even if it only refers to the
    // translations.
    static const Translations english;
    return SubscriptionInfoTexts(SubscriptionInfo{upload, download, total, std::move(expire)},
                                 kTextsNow, english, QLocale::c());
}

TEST(SubscriptionInfoTextsTest, RemainingTextTakesTheFirstRuleThatApplies) {
    struct Row {
        const char* what;
        qint64 upload, download, total;
        QDateTime expire;
        const char* remaining;
        bool alert;
    };
    // The rules apply in order: expired first, then traffic used up, then the day count, so a plan
    // that is both expired and used up reads Expired. Days are rounded down: 10 hours gives 0 and
    // is still no alert, and 365 days and 5 hours gives 365, while 366 turns into the infinity
    // sign. In the no-limit row 3000 GiB, about 3.2 trillion bytes, is more than kTextsNoLimit
    // itself, so a plain comparison of used against total would say Out of quota.
    const std::vector<Row> rows{
        {"expired yesterday with traffic left", kTextsGiB, 0, 10 * kTextsGiB,
         kTextsNow.addSecs(-kTextsDay), "Expired", true},
        {"expiring this very moment", 0, 0, 10 * kTextsGiB, kTextsNow, "Expired", true},
        {"expired and used up", 10 * kTextsGiB, 0, 10 * kTextsGiB, kTextsNow.addSecs(-kTextsHour),
         "Expired", true},
        {"used up, expiring next month", 6 * kTextsGiB, 4 * kTextsGiB, 10 * kTextsGiB,
         kTextsNow.addSecs(30 * kTextsDay), "Out of quota", true},
        {"more used than allowed", 20 * kTextsGiB, 0, 10 * kTextsGiB, kTextsNow.addSecs(kTextsDay),
         "Out of quota", true},
        {"a total of nothing", 0, 0, 0, kTextsNow.addSecs(kTextsDay), "Out of quota", true},
        {"365 days and some hours", 0, 0, 10 * kTextsGiB,
         kTextsNow.addSecs(365 * kTextsDay + 5 * kTextsHour), "365 days remaining", false},
        {"366 days", 0, 0, 10 * kTextsGiB, kTextsNow.addSecs(366 * kTextsDay), "∞ days remaining",
         false},
        {"no expiry", 0, 0, 10 * kTextsGiB, SubscriptionInfo::noExpiry(), "∞ days remaining",
         false},
        {"10 hours", 0, 0, 10 * kTextsGiB, kTextsNow.addSecs(10 * kTextsHour), "0 days remaining",
         false},
        {"one day and a minute", 0, 0, 10 * kTextsGiB, kTextsNow.addSecs(kTextsDay + 60),
         "1 days remaining", false},
        {"no limit, used far beyond any plan", 3000 * kTextsGiB, 0, kTextsNoLimit,
         kTextsNow.addSecs(3 * kTextsDay), "3 days remaining", false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const auto texts = subscriptionTexts(row.upload, row.download, row.total, row.expire);
        EXPECT_EQ(texts.remainingText(), QString::fromUtf8(row.remaining));
        EXPECT_EQ(texts.remainingIsAlert(), row.alert);
    }
}

TEST(SubscriptionInfoTextsTest, TrafficTextItsLabelAndTheBar) {
    struct Row {
        const char* what;
        qint64 upload, download, total;
        const char* text;
        const char* label;
        double ratio;
    };
    // The text gives the real figures and only the ratio is capped: 10 + 5 GiB of 10 reads 15GiB /
    // 10GiB with a ratio of 1. With no limit the ratio stays 0 even when 1.5 GiB is used.
    const std::vector<Row> rows{
        {"limited", kTextsGiB, kTextsGiB / 2, 10 * kTextsGiB, "1.5GiB / 10GiB",
         "1.5GiB of 10GiB traffic consumed", 0.15},
        {"nothing used", 0, 0, 50 * kTextsGiB, "0GiB / 50GiB", "0GiB of 50GiB traffic consumed", 0},
        {"used up", 10 * kTextsGiB, 5 * kTextsGiB, 10 * kTextsGiB, "15GiB / 10GiB",
         "15GiB of 10GiB traffic consumed", 1},
        {"no limit", kTextsGiB, kTextsGiB / 2, kTextsNoLimit, "1.5GiB / Unlimited",
         "1.5GiB of Unlimited traffic consumed", 0},
        {"no limit, nothing used", 0, 0, kTextsNoLimit, "0GiB / Unlimited",
         "0GiB of Unlimited traffic consumed", 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const auto texts =
            subscriptionTexts(row.upload, row.download, row.total, kTextsNow.addSecs(kTextsDay));
        EXPECT_EQ(texts.trafficText(), QString::fromUtf8(row.text));
        EXPECT_EQ(texts.trafficLabel(), QString::fromUtf8(row.label));
        // 1.5 / 10 has no exact binary form, so the ratio is compared with a tolerance.
        EXPECT_NEAR(texts.ratio(), row.ratio, 1e-9);
    }
}

// Sizes and the day count inserted into the texts are ASCII digits in every
// language, the accessibility label too; the words are the language's own.
TEST(SubscriptionInfoTextsTest, FiguresAreAsciiDigitsInEveryLocale) {
    struct Row {
        AppLocale locale;
        const char* text;
        const char* consumed;
    };
    // Every row has 5 + 2.5 = 7.5 GiB used of 50; only the decimal separator differs between
    // languages, a point or a comma.
    const std::vector<Row> rows{
        {AppLocale::en, "7.5GiB / 50GiB", "7.5GiB"},
        {AppLocale::ar, "7.5GiB / 50GiB", "7.5GiB"},
        {AppLocale::es, "7,5GiB / 50GiB", "7,5GiB"},
        {AppLocale::fa, "7.5GiB / 50GiB", "7.5GiB"},
        {AppLocale::fr, "7,5GiB / 50GiB", "7,5GiB"},
        {AppLocale::id, "7,5GiB / 50GiB", "7,5GiB"},
        {AppLocale::ptBr, "7,5GiB / 50GiB", "7,5GiB"},
        {AppLocale::ru, "7,5GiB / 50GiB", "7,5GiB"},
        {AppLocale::tr, "7,5GiB / 50GiB", "7,5GiB"},
        {AppLocale::zhCn, "7.5GiB / 50GiB", "7.5GiB"},
        {AppLocale::zhTw, "7.5GiB / 50GiB", "7.5GiB"},
    };
    // Makes a language added to AppLocale fail here until it gets a row.
    ASSERT_EQ(rows.size(), AppLocale::values().size());
    // isDigit() is true for the decimal digits of other scripts too, such as Arabic-Indic ones, so
    // the code point check picks out those beyond ASCII.
    const auto nonAsciiDigit = [](const QString& text) {
        return std::any_of(text.begin(), text.end(),
                           [](QChar c) { return c.isDigit() && c.unicode() > 0x7F; });
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.locale.name().toStdString());
        const auto built = testing::runTask(row.locale.build());
        ASSERT_TRUE(built.has_value());
        const Translations& tree = **built;
        const SubscriptionInfoTexts texts(
            SubscriptionInfo{5 * kTextsGiB, 5 * kTextsGiB / 2, 50 * kTextsGiB,
                             kTextsNow.addSecs(30 * kTextsDay + kTextsHour)},
            kTextsNow, tree, row.locale.platformLocale());
        const auto& info = tree.components().subscriptionInfo();
        EXPECT_EQ(texts.trafficText().toStdString(), row.text);
        // The expected sentence comes from the same translations with ready-made figures, so this
        // checks the figures and not the wording.
        EXPECT_EQ(texts.trafficLabel(),
                  info.remainingTrafficSemanticLabel(QString::fromUtf8(row.consumed),
                                                     QStringLiteral("50GiB")));
        EXPECT_EQ(texts.remainingText(), info.remainingDuration(QStringLiteral("30")));
        // A translation that lost its placeholder would still match itself above; these two checks
        // catch that.
        EXPECT_TRUE(texts.trafficLabel().contains(QStringLiteral("50GiB")));
        EXPECT_TRUE(texts.remainingText().contains(QStringLiteral("30")));
        for (const QString& text : {texts.trafficLabel(), texts.remainingText()}) {
            EXPECT_FALSE(nonAsciiDigit(text)) << text.toStdString();
        }
    }
}

TEST(SubscriptionInfoTextsTest, CountersFromAServerDoNotOverflow) {
    // Two of these add up to 2^64 - 4, which wraps to -4 in 64 bits. A wrapped sum would look like
    // no use at all, giving a day count and a traffic text that starts with a minus sign.
    const qint64 huge = std::numeric_limits<qint64>::max() - 1;
    const auto texts = subscriptionTexts(huge, huge, 10 * kTextsGiB, kTextsNow.addSecs(kTextsDay));
    EXPECT_EQ(texts.remainingText(), "Out of quota");
    EXPECT_TRUE(texts.trafficText().endsWith(" / 10GiB"));
    EXPECT_FALSE(texts.trafficText().startsWith("-"));
}

}  // namespace
}  // namespace velqor
