#include "features/profile/data/ProfileDao.h"

#include <QRandomGenerator>

#include "core/async/ReplaySubject.h"
#include "core/db/DbRowMemo.h"
#include "core/db/DbWatch.h"
#include "core/db/tables/ProfileEntriesTable.h"
#include "core/error/AnyError.h"

namespace velqor {

namespace profiledao {

using Done = tl::expected<void, DbError>;
using MaybeRow = tl::expected<std::optional<ProfileEntry>, DbError>;

// A stream of the query's results, again after every committed write to
// profile_entries; with `distinct`, a result equal to the last one delivered
// is dropped. The watch lives and stops with the stream.
template <typename T, typename Query>
StreamPtr<T> watched(Db& db, Query query, bool distinct) {
    auto out = ReplaySubject<T>::create();
    auto watch = db.watch({ProfileEntriesTable::name()}, std::move(query));
    auto* raw = watch.get();
    ReplaySubject<T>* target = out.get();
    QObject::connect(raw, &DbWatchBase::updated, out.get(), [raw, target, distinct] {
        if (!raw->value()) {
            return;
        }
        if (distinct && target->value() && *target->value() == *raw->value()) {
            return;
        }
        target->add(*raw->value());
    });
    QObject::connect(raw, &DbWatchBase::failed, out.get(), [target](const DbError& error) {
        target->addError(AnyError::of(ErrorKind::other, error.toString()));
    });
    watch.release()->setParent(out.get());
    return out;
}

// The first row the statement selects, or none.
MaybeRow firstRow(DbConnection& c, const QString& sql, const SqlParams& params) {
    auto rows = c.select(sql, params);
    if (!rows) {
        return tl::make_unexpected(rows.error());
    }
    if (rows->empty()) {
        return std::nullopt;
    }
    auto entry = ProfileEntriesTable::map(rows->front());
    if (!entry) {
        return tl::make_unexpected(entry.error());
    }
    return std::optional<ProfileEntry>(std::move(*entry));
}

Done run(DbConnection& c, const QString& sql, const SqlParams& params = {}) {
    auto changed = c.execute(sql, params);
    if (!changed) {
        return tl::make_unexpected(changed.error());
    }
    return {};
}

Done clearActive(DbConnection& c) {
    return run(c, QStringLiteral("UPDATE profile_entries SET active = 0 WHERE active != 0"));
}

bool setsActive(const ProfileEntriesCompanion& entry) {
    return entry.active.present() && entry.active.value();
}

}  // namespace profiledao

ProfileDao::ProfileDao(std::shared_ptr<Db> db, DigitSource digits)
    : db_(std::move(db)), digits_(std::move(digits)) {
    if (!digits_) {
        digits_ = [] { return static_cast<int>(QRandomGenerator::global()->bounded(9)); };
    }
}

QString ProfileDao::orderBy(ProfilesSort sort, SortMode mode) {
    // Usable: the integer quotient of traffic by allowance is NULL or below 1,
    // and the expiry is not at or before the reference time (or unknown).
    // Dates are stored as text with an offset, so they compare as instants.
    const QString key = sort == ProfilesSort::name ? QStringLiteral("name")
                                                   : QStringLiteral("julianday(last_update)");
    const QString direction =
        mode == SortMode::ascending ? QStringLiteral("ASC") : QStringLiteral("DESC");
    return QStringLiteral(
               "ORDER BY active DESC, "
               "(COALESCE((download + upload) / total < 1, 1) AND "
               "COALESCE(NOT (julianday(expire) <= ?), 1)) DESC, %1 %2")
        .arg(key, direction);
}

double ProfileDao::julianDay(const QDateTime& instant) {
    // SQLite keeps a Julian day as whole milliseconds and divides the same way.
    constexpr qint64 kEpochJulianMs = 210866760000000LL;
    return static_cast<double>(instant.toMSecsSinceEpoch() + kEpochJulianMs) / 86400000.0;
}

StreamPtr<std::vector<ProfileEntry>> ProfileDao::watchAll(ProfilesSort sort, SortMode mode) {
    const QString sql = QStringLiteral("SELECT * FROM profile_entries ") + orderBy(sort, mode);
    // Bound once: a row that expires while watched keeps its place.
    const double reference = julianDay(QDateTime::currentDateTimeUtc());
    // A re-run maps only the rows that changed since the last one.
    auto memo = std::make_shared<DbRowMemo<ProfileEntry>>(
        QStringLiteral("id"), [](const DbRow& row) { return ProfileEntriesTable::map(row); });
    return profiledao::watched<std::vector<ProfileEntry>>(
        *db_,
        [sql, reference,
         memo](DbConnection& c) -> tl::expected<std::vector<ProfileEntry>, DbError> {
            auto rows = c.select(sql, {reference});
            if (!rows) {
                return tl::make_unexpected(rows.error());
            }
            return memo->mapAll(std::move(*rows));
        },
        false);
}

StreamPtr<std::optional<ProfileEntry>> ProfileDao::watchActiveProfile() {
    return profiledao::watched<std::optional<ProfileEntry>>(
        *db_,
        [](DbConnection& c) {
            return profiledao::firstRow(
                c, QStringLiteral("SELECT * FROM profile_entries WHERE active = 1 LIMIT 1"), {});
        },
        true);
}

StreamPtr<qint64> ProfileDao::watchProfilesCount() {
    return profiledao::watched<qint64>(
        *db_,
        [](DbConnection& c) -> tl::expected<qint64, DbError> {
            auto rows = c.select(QStringLiteral("SELECT COUNT(id) AS n FROM profile_entries"));
            if (!rows) {
                return tl::make_unexpected(rows.error());
            }
            return rows->front().integer(QStringLiteral("n"));
        },
        true);
}

QCoro::Task<profiledao::MaybeRow> ProfileDao::getById(QString id) {
    auto db = db_;
    auto task = db->run([id](DbConnection& c) {
        return profiledao::firstRow(
            c, QStringLiteral("SELECT * FROM profile_entries WHERE id = ? LIMIT 1"), {id});
    });
    co_return co_await task;
}

QCoro::Task<profiledao::MaybeRow> ProfileDao::getByName(QString name) {
    auto db = db_;
    auto task = db->run([name](DbConnection& c) {
        return profiledao::firstRow(
            c, QStringLiteral("SELECT * FROM profile_entries WHERE name = ? LIMIT 1"), {name});
    });
    co_return co_await task;
}

QCoro::Task<profiledao::MaybeRow> ProfileDao::getByUrl(QString url) {
    // An exact match on remote rows: a pattern would let one subscription's
    // link find another's (a prefix, other letter case, "%" or "_").
    auto db = db_;
    const QString remote = profileTypeName(ProfileType::remote);
    auto task = db->run([url, remote](DbConnection& c) {
        return profiledao::firstRow(
            c, QStringLiteral("SELECT * FROM profile_entries WHERE url = ? AND type = ? LIMIT 1"),
            {url, remote});
    });
    co_return co_await task;
}

QCoro::Task<tl::expected<void, DbError>> ProfileDao::insert(ProfileEntriesCompanion entry) {
    auto db = db_;
    auto digits = digits_;
    auto task = db->transaction([entry, digits](DbConnection& c) -> profiledao::Done {
        if (profiledao::setsActive(entry)) {
            if (auto cleared = profiledao::clearActive(c); !cleared) {
                return cleared;
            }
        }
        auto unique = entry;
        if (entry.name.present()) {
            QString candidate = entry.name.value();
            for (;;) {
                auto taken =
                    c.select(QStringLiteral("SELECT 1 FROM profile_entries WHERE name = ? LIMIT 1"),
                             {candidate});
                if (!taken) {
                    return tl::make_unexpected(taken.error());
                }
                if (taken->empty()) {
                    break;
                }
                candidate += QString::number(qBound(0, digits(), 8));
            }
            unique = entry.copyWith(candidate);
        }
        auto inserted = c.insert(unique);
        if (!inserted) {
            return tl::make_unexpected(inserted.error());
        }
        return {};
    });
    co_return co_await task;
}

QCoro::Task<tl::expected<void, DbError>> ProfileDao::edit(QString id,
                                                          ProfileEntriesCompanion entry) {
    auto db = db_;
    auto task = db->transaction([id, entry](DbConnection& c) -> tl::expected<bool, DbError> {
        auto found = c.select(QStringLiteral("SELECT 1 FROM profile_entries WHERE id = ?"), {id});
        if (!found) {
            return tl::make_unexpected(found.error());
        }
        if (found->empty()) {
            return false;
        }
        if (profiledao::setsActive(entry)) {
            if (auto cleared = profiledao::clearActive(c); !cleared) {
                return tl::make_unexpected(cleared.error());
            }
        }
        auto updated = c.update(entry, QStringLiteral("id = ?"), {id});
        if (!updated) {
            return tl::make_unexpected(updated.error());
        }
        return true;
    });
    const auto result = co_await task;
    if (!result) {
        co_return tl::make_unexpected(result.error());
    }
    if (!*result) {
        logger().info(QStringLiteral("profile with id : [%1] deleted").arg(id));
    }
    co_return tl::expected<void, DbError>();
}

QCoro::Task<tl::expected<void, DbError>> ProfileDao::deleteById(QString id, bool wasActive) {
    auto db = db_;
    auto task = db->transaction([id, wasActive](DbConnection& c) -> profiledao::Done {
        if (auto deleted = profiledao::run(
                c, QStringLiteral("DELETE FROM profile_entries WHERE id = ?"), {id});
            !deleted) {
            return deleted;
        }
        if (!wasActive) {
            return {};
        }
        // The earliest stored remaining row becomes the only active one.
        return profiledao::run(
            c,
            QStringLiteral("UPDATE profile_entries SET active = (rowid = (SELECT rowid FROM "
                           "profile_entries WHERE id != ? ORDER BY rowid LIMIT 1))"),
            {id});
    });
    co_return co_await task;
}

}  // namespace velqor
