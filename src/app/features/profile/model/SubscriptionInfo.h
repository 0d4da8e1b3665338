#pragma once

#include <QDateTime>
#include <QtGlobal>

namespace velqor {

// A subscription's traffic and expiry as its server reports them.
struct SubscriptionInfo {
    // The total that means no traffic limit.
    static constexpr qint64 unlimitedTotal = 920233720369LL;
    // The expiry (seconds after the epoch) that means none.
    static constexpr qint64 noExpirySeconds = 92233720368LL;

    qint64 upload = 0;
    qint64 download = 0;
    qint64 total = 0;
    QDateTime expire;

    // The used share of the total, 0 to 1; 0 without a limit.
    double ratio() const {
        if (total == unlimitedTotal || total <= 0) {
            return 0;
        }
        const double used = static_cast<double>(upload) + static_cast<double>(download);
        return qBound(0.0, used / static_cast<double>(total), 1.0);
    }

    friend bool operator==(const SubscriptionInfo&, const SubscriptionInfo&) = default;
};

}  // namespace velqor
