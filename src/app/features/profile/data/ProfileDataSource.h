#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <optional>
#include <tl/expected.hpp>
#include <vector>

#include "core/async/Stream.h"
#include "core/db/DbError.h"
#include "core/db/tables/ProfileEntriesCompanion.h"
#include "core/db/tables/ProfileEntry.h"
#include "features/profile/model/ProfileEntity.h"
#include "features/profile/model/ProfilesSort.h"
#include "features/profile/model/SortMode.h"

namespace velqor {

// Storage of the profile rows (table profile_entries). After every operation
// at most one row is active. Each write runs in one transaction, so watchers
// see it as one change; errors come back as values and a failed write has
// changed nothing. Streams deliver again after every committed write to the
// table (a database error arrives as a stream error) until released.
class ProfileDataSource {
  public:
    virtual ~ProfileDataSource() = default;

    // Every row: the active one first, then the usable ones (traffic not used
    // up, not expired at the moment of this call, fixed for the stream's
    // life), then by `sort` in direction `mode` (dates in time order).
    virtual StreamPtr<std::vector<ProfileEntry>> watchAll(ProfilesSort sort, SortMode mode) = 0;
    // The rows of watchAll as profiles (ProfileEntryMapper); a row that does
    // not map is a stream error. This form maps each list where it arrives;
    // the database's own maps on its worker, and only the rows that changed.
    virtual StreamPtr<std::vector<ProfileEntity>> watchAllProfiles(ProfilesSort sort,
                                                                   SortMode mode);
    // The active row or none; a value equal to the last one is not repeated.
    virtual StreamPtr<std::optional<ProfileEntry>> watchActiveProfile() = 0;
    // The number of rows; a count equal to the last one is not repeated.
    virtual StreamPtr<qint64> watchProfilesCount() = 0;

    virtual QCoro::Task<tl::expected<std::optional<ProfileEntry>, DbError>> getById(QString id) = 0;
    // A row whose name is exactly `name`.
    virtual QCoro::Task<tl::expected<std::optional<ProfileEntry>, DbError>> getByName(
        QString name) = 0;
    // A remote row whose link is exactly `url` (no pattern, letter case counts).
    virtual QCoro::Task<tl::expected<std::optional<ProfileEntry>, DbError>> getByUrl(
        QString url) = 0;

    // Stores a row (insert form). An active row first makes every other row
    // inactive; a name already stored gets one random digit 0-8 appended,
    // again and again, until no stored row has it.
    virtual QCoro::Task<tl::expected<void, DbError>> insert(ProfileEntriesCompanion entry) = 0;
    // Writes the present values to the row `id` (an active value of true
    // first makes every row inactive). A missing row is no error: nothing
    // changes and an info line says so.
    virtual QCoro::Task<tl::expected<void, DbError>> edit(QString id,
                                                          ProfileEntriesCompanion entry) = 0;
    // Deletes the row `id`; when it `wasActive`, the remaining row stored
    // earliest becomes active. Does not look the row up itself.
    virtual QCoro::Task<tl::expected<void, DbError>> deleteById(QString id, bool wasActive) = 0;
};

}  // namespace velqor
