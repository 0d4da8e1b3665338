/*
 * Checks the value that holds a subscription's traffic and expiry: the used share of its total,
 * expiry measured against a given time, and equality together with hashing. Each test builds its
 * own values and shares no state with the others.
 */
#include <gtest/gtest.h>

#include <limits>

#include "features/profile/model/SubscriptionInfo.h"

namespace velqor {
namespace {

TEST(SubscriptionInfoTest, Ratio) {
    constexpr qint64 kMax = std::numeric_limits<qint64>::max();
    struct Case {
        qint64 upload, download, total;
        double ratio;
    };
    // The share is upload plus download over total, held between 0 and 1: 30 + 20 of 200 gives
    // 0.25, 250 of 200 gives 1, and -50 of 100 gives 0. Adding kMax to kMax as plain qint64 would
    // overflow, so those rows need a wider or capped sum. A total of 0 counts as fully used.
    for (const auto& c : {
             Case{5, 5, 920233720369, 0},
             Case{kMax, kMax, 920233720369, 0},
             Case{0, 0, 0, 1},
             Case{7, 3, 0, 1},
             Case{30, 20, 200, 0.25},
             Case{150, 100, 200, 1},
             Case{kMax, kMax, kMax, 1},
             Case{kMax, kMax, 1, 1},
             Case{0, 0, 100, 0},
             Case{-50, 0, 100, 0},
         }) {
        SCOPED_TRACE(::testing::Message() << c.upload << " + " << c.download << " / " << c.total);
        const SubscriptionInfo info{c.upload, c.download, c.total, QDateTime::currentDateTime()};
        EXPECT_DOUBLE_EQ(info.ratio(), c.ratio);
    }
}

TEST(SubscriptionInfoTest, ExpiryAgainstTheClock) {
    const QDateTime now = QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC).toLocalTime();
    const auto at = [](const QDateTime& expire) { return SubscriptionInfo{0, 0, 1, expire}; };
    // The boundary is inclusive: a plan ending exactly now is expired, one ending a millisecond
    // later is not.
    EXPECT_TRUE(at(now).isExpired(now));
    EXPECT_EQ(at(now).remaining(now).count(), 0);
    EXPECT_TRUE(at(now.addMSecs(-1)).isExpired(now));
    EXPECT_EQ(at(now.addSecs(-90)).remaining(now).count(), -90'000);
    EXPECT_FALSE(at(now.addMSecs(1)).isExpired(now));
    EXPECT_EQ(at(now.addSecs(3600)).remaining(now).count(), 3'600'000);

    const QDateTime never = SubscriptionInfo::noExpiry();
    // noExpiry() is an ordinary finite date, compared in UTC because the local date could be a day
    // off.
    EXPECT_EQ(never.toUTC().date(), QDate(4892, 10, 7));
    EXPECT_FALSE(at(never).isExpired(now));
    EXPECT_FALSE(at(never).isExpired());
    EXPECT_GT(at(never).remaining().count(), 0);
}

TEST(SubscriptionInfoTest, EqualityCoversEveryField) {
    const QDateTime expire = QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC);
    const SubscriptionInfo base{1, 2, 3, expire, QStringLiteral("https://web"), std::nullopt};
    SubscriptionInfo copy = base;
    EXPECT_EQ(copy, base);
    EXPECT_EQ(qHash(copy), qHash(base));
    // supportUrl is absent in base, so even a default QString put there has to count as a change.
    const std::vector<std::function<void(SubscriptionInfo&)>> changes{
        [](SubscriptionInfo& i) { i.upload = 9; },
        [](SubscriptionInfo& i) { i.download = 9; },
        [](SubscriptionInfo& i) { i.total = 9; },
        [](SubscriptionInfo& i) { i.expire = i.expire.addSecs(1); },
        [](SubscriptionInfo& i) { i.webPageUrl.reset(); },
        [](SubscriptionInfo& i) { i.supportUrl = QString(); },
    };
    for (size_t n = 0; n < changes.size(); ++n) {
        SubscriptionInfo changed = base;
        changes[n](changed);
        EXPECT_NE(changed, base) << "change " << n;
    }
}

}  // namespace
}  // namespace velqor
