#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

#include "features/profile/model/SubscriptionInfo.h"

namespace velqor {

class Translations;

// What a profile tile shows of a subscription: the traffic text with its
// accessibility label, and the remaining text, first rule that applies:
// "Expired" (the expiry is at or before `now`), "Out of quota" (the used
// share is at least 1), "∞ days remaining" (more than 365 whole days left),
// else "<whole days, toward zero> days remaining". The first two are alerts
// (drawn in the error colour). `now` is the caller's clock.
class SubscriptionInfoTexts {
  public:
    // More whole days than this read as no end at all.
    static constexpr qint64 finiteDaysLimit = 365;

    SubscriptionInfoTexts(const SubscriptionInfo& info, const QDateTime& now,
                          const Translations& translations, const QLocale& locale = QLocale());

    // "<used> / <total>" in GiB, or "<used> / Unlimited" without a limit.
    const QString& trafficText() const { return trafficText_; }
    // "<used> of <total> traffic consumed" (total "Unlimited" without a limit).
    const QString& trafficLabel() const { return trafficLabel_; }
    const QString& remainingText() const { return remainingText_; }
    bool remainingIsAlert() const { return remainingIsAlert_; }
    // The used share for the progress bar, 0..1 (0 without a limit).
    double ratio() const { return ratio_; }

  private:
    QString trafficText_;
    QString trafficLabel_;
    QString remainingText_;
    bool remainingIsAlert_ = false;
    double ratio_ = 0;
};

}  // namespace velqor
