#pragma once

#include <QDateTime>
#include <QString>
#include <QtGlobal>
#include <chrono>
#include <optional>

namespace velqor {

// A subscription's traffic and expiry as its server announced them.
// Every member has a default ({} at the least): a designated initializer may
// leave any of them out (g++ warns of one left out that has none).
struct SubscriptionInfo {
    // The total that means no traffic limit.
    static constexpr qint64 unlimitedTotal = 920233720369LL;
    // The expiry, in seconds after the epoch, that means none (October 4892).
    static constexpr qint64 noExpirySeconds = 92233720368LL;

    qint64 upload = 0;
    qint64 download = 0;
    qint64 total = 0;
    QDateTime expire{};
    std::optional<QString> webPageUrl{};
    std::optional<QString> supportUrl{};

    // The expiry that means none, as a date-time.
    static QDateTime noExpiry();

    // The used share of the allowance in 0..1: 0 without a limit; otherwise
    // (upload + download) / total in floating point (the sum of two 64-bit
    // counters can overflow), clamped, a total of 0 giving 1.
    double ratio() const;
    // The time until the expiry; negative once it has passed.
    std::chrono::milliseconds remaining(const QDateTime& now = QDateTime::currentDateTime()) const;
    // The expiry is at or before `now`.
    bool isExpired(const QDateTime& now = QDateTime::currentDateTime()) const;

    // "SubscriptionInfo(upload: 1, download: 2, total: 3, expire: ..., webPageUrl: null, ...)"
    QString toString() const;

    // Date-times equal at the same instant, both UTC or both not.
    friend bool operator==(const SubscriptionInfo& a, const SubscriptionInfo& b);
};

size_t qHash(const SubscriptionInfo& info, size_t seed = 0);

}  // namespace velqor
