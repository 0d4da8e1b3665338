#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

#include "features/profile/model/ProfileEntity.h"

namespace velqor::testing {

// A pasted profile with the given id, name and override.
inline ProfileEntity localProfile(const QString& id, const QString& name,
                                  std::optional<QString> profileOverride = std::nullopt) {
    return LocalProfileEntity{.id = id,
                              .active = true,
                              .name = name,
                              .lastUpdate = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC),
                              .populatedHeaders = PopulatedHeaders::object(),
                              .profileOverride = std::move(profileOverride)};
}

// A subscription profile with the given id, name and subscription record.
inline ProfileEntity remoteProfile(const QString& id, const QString& name,
                                   std::optional<SubscriptionInfo> subInfo = std::nullopt) {
    return RemoteProfileEntity{.id = id,
                               .active = true,
                               .name = name,
                               .url = QStringLiteral("https://sub.example.com/s/") + id,
                               .lastUpdate = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC),
                               .subInfo = std::move(subInfo),
                               .populatedHeaders = PopulatedHeaders::object()};
}

}  // namespace velqor::testing
