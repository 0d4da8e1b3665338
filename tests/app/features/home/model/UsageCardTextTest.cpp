/*
 * Checks the texts and the progress ratio of the usage card, worked out from a profile's
 * subscription numbers and a time passed in by the test. Used traffic is upload plus download, and
 * one displayed GB is 1073741824 bytes. Table rows sit on the points where the wording changes.
 */
#include <gtest/gtest.h>

#include "features/home/model/UsageCardText.h"
#include "support/ProfileValues.h"

namespace velqor {
namespace {

// A fixed instant, so the day counts do not depend on when the tests run.
const QDateTime kNow = QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC);

// Without expire the date is an invalid QDateTime, meaning no expiry is given.
ProfileEntity subscription(qint64 up, qint64 down, qint64 total, QDateTime expire = {}) {
    return testing::remoteProfile(QStringLiteral("id"), QStringLiteral("sub"),
                                  SubscriptionInfo{up, down, total, expire});
}

TEST(UsageCardTextTest, TrafficLine) {
    struct Row {
        qint64 up, down, total;
        UsageCardText::Traffic kind;
        QString text;
        double ratio;
    };
    const qint64 gib = 1073741824;
    // First row: 1 + 1 of 50 gives 2 / 50 = 0.04. Use beyond the plan caps the ratio at 1.0,
    // though the text still shows 3.00 of 1. A total of zero or less gives no traffic line.
    const std::vector<Row> rows{
        {gib, gib, 53687091200, UsageCardText::Traffic::limited, "2.00 / 50 GB used", 0.04},
        {0, gib / 2, 1610612736, UsageCardText::Traffic::limited, "0.50 / 1.50 GB used", 1 / 3.0},
        {3 * gib, 0, gib, UsageCardText::Traffic::limited, "3.00 / 1 GB used", 1.0},
        {gib, gib / 4, 920233720369, UsageCardText::Traffic::unlimited, "1.25 GB used · Unlimited",
         0},
        {gib, 0, 0, UsageCardText::Traffic::none, "", 0},
        {gib, 0, -5, UsageCardText::Traffic::none, "", 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text.toStdString());
        const UsageCardText card(subscription(row.up, row.down, row.total), kNow);
        EXPECT_EQ(card.traffic(), row.kind);
        EXPECT_EQ(card.trafficText(), row.text);
        EXPECT_NEAR(card.ratio(), row.ratio, 1e-9);
    }
}

TEST(UsageCardTextTest, DaysLeftTruncateTowardsZero) {
    struct Row {
        qint64 secondsAhead;
        QString text;
    };
    // 36 hours is 1.5 days and shows 1; 12 hours past expiry is -0.5 and truncates to 0. From a
    // full day past, the text is empty.
    const std::vector<Row> rows{
        {36 * 3600, "1 days left"},
        {10 * 24 * 3600 + 5, "10 days left"},
        {-12 * 3600, "0 days left"},
        {-24 * 3600, ""},
        {-30 * 3600, ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.secondsAhead);
        const UsageCardText card(subscription(0, 0, 1, kNow.addSecs(row.secondsAhead)), kNow);
        EXPECT_EQ(card.daysLeft(), row.text);
    }
}

TEST(UsageCardTextTest, LocalProfileShowsNeitherDaysNorTraffic) {
    const ProfileEntity local =
        testing::localProfile(QStringLiteral("id"), QStringLiteral("pasted"));
    const UsageCardText card(local, kNow);
    EXPECT_EQ(card.daysLeft(), "");
    EXPECT_EQ(card.traffic(), UsageCardText::Traffic::none);
    EXPECT_EQ(card.trafficText(), "");
}

// planGb drops the decimals of a whole number, while gb keeps two, even for zero.
TEST(UsageCardTextTest, GigabyteFormats) {
    EXPECT_EQ(UsageCardText::planGb(53687091200), "50");
    EXPECT_EQ(UsageCardText::planGb(1610612736), "1.50");
    EXPECT_EQ(UsageCardText::gb(53687091200), "50.00");
    EXPECT_EQ(UsageCardText::gb(0), "0.00");
}

}  // namespace
}  // namespace velqor
