/*
 * Derives the used share, the time left and the expired flag from a subscription's raw counters
 * and expiry, and gives the struct its text, equality and hash. Nothing is cached: each call works
 * from the current fields, and the clock comes in as `now`. Equality and hash both hand the expiry
 * to `rowtext` helpers and cover the same six fields, so a field added to one belongs in the other
 * too.
 */
#include "features/profile/model/SubscriptionInfo.h"

#include <QHash>

#include "core/db/tables/RowText.h"

namespace velqor {

QDateTime SubscriptionInfo::noExpiry() {
    return QDateTime::fromSecsSinceEpoch(noExpirySeconds, Qt::UTC).toLocalTime();
}

double SubscriptionInfo::ratio() const {
    if (total == unlimitedTotal) {
        return 0;
    }
    const double used = static_cast<double>(upload) + static_cast<double>(download);
    const double quotient = used / static_cast<double>(total);
    // A zero total gives an infinite or undefined quotient: clamped to 1.
    if (!(quotient <= 1.0)) {
        return 1.0;
    }
    // Only a negative counter or total gets here below zero: 50 used of -100 is -0.5 and reads as
    // 0, while 50 of 200 stays 0.25.
    return quotient < 0.0 ? 0.0 : quotient;
}

std::chrono::milliseconds SubscriptionInfo::remaining(const QDateTime& now) const {
    return std::chrono::milliseconds(now.msecsTo(expire));
}

bool SubscriptionInfo::isExpired(const QDateTime& now) const {
    return expire <= now;
}

QString SubscriptionInfo::toString() const {
    using rowtext::of;
    return rowtext::record("SubscriptionInfo", {{"upload", of(upload)},
                                                {"download", of(download)},
                                                {"total", of(total)},
                                                {"expire", of(expire)},
                                                {"webPageUrl", of(webPageUrl)},
                                                {"supportUrl", of(supportUrl)}});
}

bool operator==(const SubscriptionInfo& a, const SubscriptionInfo& b) {
    return a.upload == b.upload && a.download == b.download && a.total == b.total &&
           rowtext::sameDateTime(a.expire, b.expire) && a.webPageUrl == b.webPageUrl &&
           a.supportUrl == b.supportUrl;
}

size_t qHash(const SubscriptionInfo& info, size_t seed) {
    seed = qHashMulti(seed, info.upload, info.download, info.total);
    seed = rowtext::hashDateTime(info.expire, seed);
    // The presence flags go in beside the texts because an absent link and a present but empty one
    // are unequal, yet both give the same `value_or` text.
    return qHashMulti(seed, info.webPageUrl.value_or(QString()), info.webPageUrl.has_value(),
                      info.supportUrl.value_or(QString()), info.supportUrl.has_value());
}

}  // namespace velqor
