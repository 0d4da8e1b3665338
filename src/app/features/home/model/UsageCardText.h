#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

#include "features/profile/model/ProfileEntity.h"

namespace velqor {

// The texts of the home page's usage card for the active profile.
class UsageCardText {
  public:
    enum class Traffic { none, limited, unlimited };

    // `now` is the current time, for the days left.
    UsageCardText(const ProfileEntity& profile, QDateTime now);

    // "<days> days left", or empty when there is no subscription or it
    // expired a day or more ago.
    const QString& daysLeft() const { return daysLeft_; }
    Traffic traffic() const { return traffic_; }
    // "<used> / <total> GB used", "<used> GB used · Unlimited" or empty.
    const QString& trafficText() const { return trafficText_; }
    // The progress bar's share (limited traffic only).
    double ratio() const { return ratio_; }

    // n bytes in GiB with two decimals.
    static QString gb(qint64 bytes);
    // n bytes in GiB: no decimals for a whole number, else two.
    static QString planGb(qint64 bytes);

  private:
    QString daysLeft_;
    Traffic traffic_ = Traffic::none;
    QString trafficText_;
    double ratio_ = 0;
};

}  // namespace velqor
