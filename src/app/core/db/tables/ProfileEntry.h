#pragma once

#include <QDateTime>
#include <QString>
#include <chrono>
#include <optional>

#include "core/model/ProfileType.h"

namespace velqor {

// One row of profile_entries, fields in column order.
struct ProfileEntry {
    QString id;
    ProfileType type = ProfileType::remote;
    bool active = false;
    QString name;
    std::optional<QString> url;
    QDateTime lastUpdate;
    std::optional<std::chrono::microseconds> updateInterval;
    std::optional<qint64> upload;
    std::optional<qint64> download;
    std::optional<qint64> total;
    std::optional<QDateTime> expire;
    std::optional<QString> webPageUrl;
    std::optional<QString> supportUrl;
    std::optional<QString> populatedHeaders;
    std::optional<QString> profileOverride;
    std::optional<QString> userOverride;

    // "ProfileEntry(id: ..., type: ProfileType.remote, ..., userOverride: null)"
    QString toString() const;

    // Every field equal; date-times at the same instant and both UTC or both local.
    friend bool operator==(const ProfileEntry& a, const ProfileEntry& b);
};

size_t qHash(const ProfileEntry& entry, size_t seed = 0);

}  // namespace velqor
