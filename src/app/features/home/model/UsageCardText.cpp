/*
 * Works out the usage card's texts once, in the constructor. A profile that is not remote or has
 * no subscription data keeps the defaults, empty texts and Traffic::none.
 */
#include "features/home/model/UsageCardText.h"

#include <cmath>

namespace velqor {

namespace {

constexpr double kGiB = 1073741824.0;
constexpr qint64 kMsPerDay = 24LL * 60 * 60 * 1000;

}  // namespace

UsageCardText::UsageCardText(const ProfileEntity& profile, QDateTime now) {
    const auto* remote = profile.remote();
    if (!remote || !remote->subInfo) {
        return;
    }
    const auto& info = *remote->subInfo;
    if (info.expire.isValid()) {
        // Whole days, truncated towards zero.
        const qint64 days = now.msecsTo(info.expire) / kMsPerDay;
        // 36 hours ahead gives 1, 12 hours past gives 0 and still shows "0 days left", 30 hours
        // past gives -1 and shows nothing.
        if (days >= 0) {
            daysLeft_ = QString::number(days) + QStringLiteral(" days left");
        }
    }
    const qint64 used = info.upload + info.download;
    if (info.total == SubscriptionInfo::unlimitedTotal) {
        traffic_ = Traffic::unlimited;
        trafficText_ = gb(used) + QStringLiteral(" GB used · Unlimited");
    } else if (info.total >= 1) {
        traffic_ = Traffic::limited;
        ratio_ = info.ratio();
        trafficText_ =
            gb(used) + QStringLiteral(" / ") + planGb(info.total) + QStringLiteral(" GB used");
    }
}

QString UsageCardText::gb(qint64 bytes) {
    return QString::number(static_cast<double>(bytes) / kGiB, 'f', 2);
}

QString UsageCardText::planGb(qint64 bytes) {
    const double value = static_cast<double>(bytes) / kGiB;
    // Exact, as dividing by a power of two adds no rounding: 107374182400 bytes give "100",
    // 1610612736 give "1.50".
    if (value == std::floor(value)) {
        return QString::number(value, 'f', 0);
    }
    return QString::number(value, 'f', 2);
}

}  // namespace velqor
