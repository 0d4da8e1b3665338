/*
 * Turns one subscription snapshot into finished display strings, all within the constructor, so
 * the accessors only return stored members. The traffic strings come first, then the used share,
 * which the remaining text depends on. That text is chosen in order of urgency: expiry, then
 * exhausted traffic, then days left.
 */
#include "features/profile/model/SubscriptionInfoTexts.h"

#include <chrono>
#include <limits>

#include "core/localization/Translations.h"
#include "utils/ByteFormatter.h"

namespace velqor {

SubscriptionInfoTexts::SubscriptionInfoTexts(const SubscriptionInfo& info, const QDateTime& now,
                                             const Translations& translations,
                                             const QLocale& locale) {
    const auto& texts = translations.components().subscriptionInfo();
    // Two 64-bit counters from a server: their sum must not overflow.
    const qint64 used = info.upload > std::numeric_limits<qint64>::max() - info.download
                            ? std::numeric_limits<qint64>::max()
                            : info.upload + info.download;
    const QString consumed = ByteFormatter::sizeGB(used, locale);
    if (info.total == SubscriptionInfo::unlimitedTotal) {
        trafficText_ = consumed + QStringLiteral(" / Unlimited");
        trafficLabel_ = texts.remainingTrafficSemanticLabel(consumed, QStringLiteral("Unlimited"));
    } else {
        trafficText_ = ByteFormatter::sizeOf(used, info.total, locale);
        trafficLabel_ = texts.remainingTrafficSemanticLabel(
            consumed, ByteFormatter::sizeGB(info.total, locale));
    }

    // Taken from the floating-point ratio rather than from `used`, so the progress bar and the
    // quota rule below share one clamped value.
    ratio_ = info.ratio();
    if (info.isExpired(now)) {
        remainingText_ = texts.expired();
        remainingIsAlert_ = true;
    } else if (ratio_ >= 1) {
        remainingText_ = texts.noTraffic();
        remainingIsAlert_ = true;
    } else {
        // The expiry check above has ruled out a negative remainder. Whole days are cut, not
        // rounded: 36 hours give 1, 23 hours give 0, and 365 days and 12 hours still show as 365.
        const qint64 days =
            std::chrono::duration_cast<std::chrono::days>(info.remaining(now)).count();
        remainingText_ =
            texts.remainingDuration(days > finiteDaysLimit ? QVariant(QStringLiteral("∞"))
                                                           : QVariant(QString::number(days)));
    }
}

}  // namespace velqor
