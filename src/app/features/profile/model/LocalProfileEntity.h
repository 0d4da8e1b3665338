#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

#include "features/profile/model/PopulatedHeaders.h"
#include "features/profile/model/UserOverride.h"

namespace velqor {

// A profile made from configuration text the user pasted (or the account
// session provided): no link, no refresh options, no subscription record.
struct LocalProfileEntity {
    QString id;
    bool active = false;
    QString name;
    QDateTime lastUpdate;
    std::optional<PopulatedHeaders> populatedHeaders;
    std::optional<QString> profileOverride;
    std::optional<UserOverride> userOverride;

    // "ProfileEntity.local(id: ..., active: ..., name: ..., lastUpdate: ...,
    // populatedHeaders: ..., profileOverride: ..., userOverride: ...)"
    QString toString() const;

    // Every field; the headers whatever their member order.
    friend bool operator==(const LocalProfileEntity& a, const LocalProfileEntity& b);
};

size_t qHash(const LocalProfileEntity& profile, size_t seed = 0);

}  // namespace velqor
