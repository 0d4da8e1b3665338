#include <gtest/gtest.h>

#include <vector>

#include "core/localization/Translations.h"
#include "features/profile/model/SubscriptionInfoTexts.h"

namespace velqor {
namespace {

const QDateTime kTextsNow = QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC);
constexpr qint64 kTextsGiB = 1073741824;
constexpr qint64 kTextsHour = 3600;
constexpr qint64 kTextsDay = 24 * kTextsHour;

SubscriptionInfoTexts subscriptionTexts(qint64 upload, qint64 download, qint64 total, QDateTime expire) {
    static const Translations english;
    return SubscriptionInfoTexts(SubscriptionInfo{upload, download, total, std::move(expire)}, kTextsNow,
                                 english, QLocale::c());
}

TEST(SubscriptionInfoTextsTest, RemainingTextTakesTheFirstRuleThatApplies) {
    struct Row {
        const char* what;
        qint64 upload, download, total;
        QDateTime expire;
        const char* remaining;
        bool alert;
    };
    const std::vector<Row> rows{
        {"expired yesterday with traffic left", kTextsGiB, 0, 10 * kTextsGiB, kTextsNow.addSecs(-kTextsDay), "Expired",
         true},
        {"expiring this very moment", 0, 0, 10 * kTextsGiB, kTextsNow, "Expired", true},
        {"expired and used up", 10 * kTextsGiB, 0, 10 * kTextsGiB, kTextsNow.addSecs(-kTextsHour), "Expired", true},
        {"used up, expiring next month", 6 * kTextsGiB, 4 * kTextsGiB, 10 * kTextsGiB, kTextsNow.addSecs(30 * kTextsDay),
         "Out of quota", true},
        {"more used than allowed", 20 * kTextsGiB, 0, 10 * kTextsGiB, kTextsNow.addSecs(kTextsDay), "Out of quota",
         true},
        {"a total of nothing", 0, 0, 0, kTextsNow.addSecs(kTextsDay), "Out of quota", true},
        {"365 days and some hours", 0, 0, 10 * kTextsGiB, kTextsNow.addSecs(365 * kTextsDay + 5 * kTextsHour),
         "365 days remaining", false},
        {"366 days", 0, 0, 10 * kTextsGiB, kTextsNow.addSecs(366 * kTextsDay), "∞ days remaining", false},
        {"no expiry", 0, 0, 10 * kTextsGiB, SubscriptionInfo::noExpiry(), "∞ days remaining", false},
        {"10 hours", 0, 0, 10 * kTextsGiB, kTextsNow.addSecs(10 * kTextsHour), "0 days remaining", false},
        {"one day and a minute", 0, 0, 10 * kTextsGiB, kTextsNow.addSecs(kTextsDay + 60), "1 days remaining",
         false},
        {"no limit, used far beyond any plan", 3000 * kTextsGiB, 0, SubscriptionInfo::unlimitedTotal,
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
    const std::vector<Row> rows{
        {"limited", kTextsGiB, kTextsGiB / 2, 10 * kTextsGiB, "1.5GiB / 10GiB", "1.5GiB of 10GiB traffic consumed",
         0.15},
        {"nothing used", 0, 0, 50 * kTextsGiB, "0GiB / 50GiB", "0GiB of 50GiB traffic consumed", 0},
        {"used up", 10 * kTextsGiB, 5 * kTextsGiB, 10 * kTextsGiB, "15GiB / 10GiB",
         "15GiB of 10GiB traffic consumed", 1},
        {"no limit", kTextsGiB, kTextsGiB / 2, SubscriptionInfo::unlimitedTotal, "1.5GiB / Unlimited",
         "1.5GiB of Unlimited traffic consumed", 0},
        {"no limit, nothing used", 0, 0, SubscriptionInfo::unlimitedTotal, "0GiB / Unlimited",
         "0GiB of Unlimited traffic consumed", 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const auto texts = subscriptionTexts(row.upload, row.download, row.total, kTextsNow.addSecs(kTextsDay));
        EXPECT_EQ(texts.trafficText(), QString::fromUtf8(row.text));
        EXPECT_EQ(texts.trafficLabel(), QString::fromUtf8(row.label));
        EXPECT_NEAR(texts.ratio(), row.ratio, 1e-9);
    }
}

TEST(SubscriptionInfoTextsTest, CountersFromAServerDoNotOverflow) {
    const qint64 huge = std::numeric_limits<qint64>::max() - 1;
    const auto texts = subscriptionTexts(huge, huge, 10 * kTextsGiB, kTextsNow.addSecs(kTextsDay));
    EXPECT_EQ(texts.remainingText(), "Out of quota");
    EXPECT_TRUE(texts.trafficText().endsWith(" / 10GiB"));
    EXPECT_FALSE(texts.trafficText().startsWith("-"));
}

}  // namespace
}  // namespace velqor
