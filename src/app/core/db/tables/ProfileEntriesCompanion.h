#pragma once

#include <QDateTime>
#include <QString>
#include <chrono>
#include <optional>

#include "core/db/DbInsertable.h"
#include "core/db/DbValue.h"
#include "core/model/ProfileType.h"

namespace velqor {

class ProfileEntriesTable;

// The values of one insert into or update of profile_entries: one
// present-or-absent slot per column plus rowid (always left absent by this
// program). Only present slots are written.
struct ProfileEntriesCompanion {
    using Table = ProfileEntriesTable;

    DbValue<QString> id;
    DbValue<ProfileType> type;
    DbValue<bool> active;
    DbValue<QString> name;
    DbValue<std::optional<QString>> url;
    DbValue<QDateTime> lastUpdate;
    DbValue<std::optional<std::chrono::microseconds>> updateInterval;
    DbValue<std::optional<qint64>> upload;
    DbValue<std::optional<qint64>> download;
    DbValue<std::optional<qint64>> total;
    DbValue<std::optional<QDateTime>> expire;
    DbValue<std::optional<QString>> webPageUrl;
    DbValue<std::optional<QString>> supportUrl;
    DbValue<std::optional<QString>> populatedHeaders;
    DbValue<std::optional<QString>> profileOverride;
    DbValue<std::optional<QString>> userOverride;
    DbValue<qint64> rowid;

    // The insert form: the five required values present, every other slot
    // absent (set further slots on the result).
    static ProfileEntriesCompanion insert(QString id, ProfileType type, bool active, QString name,
                                          QDateTime lastUpdate);

    // A copy whose name slot is replaced.
    ProfileEntriesCompanion copyWith(DbValue<QString> newName) const;

    // The present slots as column values, in column order, encoded for storage.
    DbInsertable toInsertable() const;

    // "ProfileEntriesCompanion(id: Value(...), ..., rowid: Value.absent())"
    QString toString() const;

    friend bool operator==(const ProfileEntriesCompanion&,
                           const ProfileEntriesCompanion&) = default;
};

}  // namespace velqor
