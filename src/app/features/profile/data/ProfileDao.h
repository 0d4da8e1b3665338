#pragma once

#include <functional>
#include <memory>

#include "core/db/Db.h"
#include "core/logger/InfraLogger.h"
#include "features/profile/data/ProfileDataSource.h"

namespace velqor {

// ProfileDataSource over the application database.
class ProfileDao : public ProfileDataSource, private InfraLogger<ProfileDao> {
  public:
    // Draws one digit 0-8 for a name that is taken. Called on the database
    // worker, inside the insert's transaction.
    using DigitSource = std::function<int()>;

    // Digits uniformly at random unless a source is given (tests).
    explicit ProfileDao(std::shared_ptr<Db> db, DigitSource digits = {});

    StreamPtr<std::vector<ProfileEntry>> watchAll(ProfilesSort sort, SortMode mode) override;
    // Mapped on the database worker; a re-run maps only the rows whose
    // stored values changed since the last run.
    StreamPtr<std::vector<ProfileEntity>> watchAllProfiles(ProfilesSort sort,
                                                           SortMode mode) override;
    StreamPtr<std::optional<ProfileEntry>> watchActiveProfile() override;
    StreamPtr<qint64> watchProfilesCount() override;
    QCoro::Task<tl::expected<std::optional<ProfileEntry>, DbError>> getById(QString id) override;
    QCoro::Task<tl::expected<std::optional<ProfileEntry>, DbError>> getByName(
        QString name) override;
    QCoro::Task<tl::expected<std::optional<ProfileEntry>, DbError>> getByUrl(QString url) override;
    QCoro::Task<tl::expected<void, DbError>> insert(ProfileEntriesCompanion entry) override;
    QCoro::Task<tl::expected<void, DbError>> edit(QString id,
                                                  ProfileEntriesCompanion entry) override;
    QCoro::Task<tl::expected<void, DbError>> deleteById(QString id, bool wasActive) override;

    // The three values the list is ordered by, as select columns: the active
    // flag, the usable flag and the key; the reference time is their one
    // parameter (a Julian day number).
    static QString sortColumns(ProfilesSort sort);
    // The select list of the watchAll rows: every column, then the three sort
    // values (the order itself is applied after the rows are read).
    static QString watchAllColumns(ProfilesSort sort);
    // The Julian day number SQLite's julianday() gives for that instant.
    static double julianDay(const QDateTime& instant);

  private:
    std::shared_ptr<Db> db_;
    DigitSource digits_;
};

}  // namespace velqor
