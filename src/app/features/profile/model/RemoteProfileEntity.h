#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

#include "features/profile/model/PopulatedHeaders.h"
#include "features/profile/model/ProfileOptions.h"
#include "features/profile/model/SubscriptionInfo.h"
#include "features/profile/model/UserOverride.h"

namespace velqor {

// A profile fetched from a subscription link and refreshable from it.
struct RemoteProfileEntity {
    QString id;
    bool active = false;
    QString name;
    // The subscription link; text forms show it only through redactLink.
    QString url;
    QDateTime lastUpdate;
    std::optional<ProfileOptions> options;
    std::optional<SubscriptionInfo> subInfo;
    std::optional<PopulatedHeaders> populatedHeaders;
    std::optional<QString> profileOverride;
    std::optional<UserOverride> userOverride;

    // "ProfileEntity.remote(id: ..., active: ..., name: ..., url: http://host/…,
    // lastUpdate: ..., options: ..., subInfo: ..., populatedHeaders: ...,
    // profileOverride: ..., userOverride: ...)"
    QString toString() const;

    // Every field; the headers whatever their member order.
    friend bool operator==(const RemoteProfileEntity& a, const RemoteProfileEntity& b);
};

size_t qHash(const RemoteProfileEntity& profile, size_t seed = 0);

}  // namespace velqor
