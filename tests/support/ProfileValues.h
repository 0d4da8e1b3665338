/*
 * Builds profile entities for tests, filling in fixed values for what the caller does not pass.
 * Both kinds come out active with an empty header object and the same update time, so equal
 * arguments give equal values in these fields.
 */
#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

#include "features/profile/model/ProfileEntity.h"

namespace velqor::testing {

// A pasted profile with the given id, name and override.
inline ProfileEntity localProfile(const QString& id, const QString& name,
                                  std::optional<QString> profileOverride = std::nullopt) {
    LocalProfileEntity profile;
    profile.id = id;
    profile.active = true;
    profile.name = name;
    // A constant instant in UTC, independent of the clock and the machine's time zone.
    profile.lastUpdate = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);
    profile.populatedHeaders = PopulatedHeaders::object();
    profile.profileOverride = std::move(profileOverride);
    return profile;
}

// A subscription profile with the given id, name and subscription record.
inline ProfileEntity remoteProfile(const QString& id, const QString& name,
                                   std::optional<SubscriptionInfo> subInfo = std::nullopt) {
    RemoteProfileEntity profile;
    profile.id = id;
    profile.active = true;
    profile.name = name;
    // The id is appended unescaped, so distinct ids give distinct addresses: a1 ends in /s/a1.
    profile.url = QStringLiteral("https://sub.example.com/s/") + id;
    profile.lastUpdate = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);
    profile.subInfo = std::move(subInfo);
    profile.populatedHeaders = PopulatedHeaders::object();
    return profile;
}

}  // namespace velqor::testing
