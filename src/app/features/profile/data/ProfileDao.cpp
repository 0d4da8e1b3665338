#include "features/profile/data/ProfileDao.h"

#include <QRandomGenerator>
#include <algorithm>

#include "core/async/ReplaySubject.h"
#include "core/db/DbRowMemo.h"
#include "core/db/DbWatch.h"
#include "core/db/tables/ProfileEntriesTable.h"
#include "core/error/AnyError.h"
#include "features/profile/data/ProfileEntryMapper.h"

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
    // The result is handed on, not copied: a list can be large.
    QObject::connect(raw, &DbWatchBase::updated, out.get(), [raw, target, distinct] {
        auto value = raw->takeValue();
        if (!value) {
            return;
        }
        if (distinct && target->value() && *target->value() == *value) {
            return;
        }
        target->add(std::move(*value));
    });
    QObject::connect(raw, &DbWatchBase::failed, out.get(), [target](const DbError& error) {
        target->addError(AnyError::of(ErrorKind::other, error.toString()));
    });
    watch.release()->setParent(out.get());
    return out;
}

// One ORDER BY value as SQLite compares it: NULL first, then numbers
// (integers and reals by value), then texts (their bytes: the BINARY
// collation), then blobs.
struct SortValue {
    enum class Rank { null, number, text, blob };
    Rank rank = Rank::null;
    bool integral = false;
    qint64 integer = 0;
    double real = 0;
    QByteArray bytes;

    static SortValue of(const SqlValue* value) {
        SortValue v;
        if (value == nullptr) {
            return v;
        }
        const auto& storage = value->storage();
        if (const auto* n = std::get_if<qint64>(&storage)) {
            v.rank = Rank::number;
            v.integral = true;
            v.integer = *n;
        } else if (const auto* r = std::get_if<double>(&storage)) {
            v.rank = Rank::number;
            v.real = *r;
        } else if (const auto* t = std::get_if<QString>(&storage)) {
            v.rank = Rank::text;
            v.bytes = t->toUtf8();
        } else if (const auto* b = std::get_if<QByteArray>(&storage)) {
            v.rank = Rank::blob;
            v.bytes = *b;
        }
        return v;
    }

    // Below zero when a sorts before b, zero when they are equal.
    static int compare(const SortValue& a, const SortValue& b) {
        if (a.rank != b.rank) {
            return a.rank < b.rank ? -1 : 1;
        }
        switch (a.rank) {
            case Rank::null:
                return 0;
            case Rank::number: {
                if (a.integral && b.integral) {
                    return a.integer < b.integer ? -1 : a.integer > b.integer ? 1 : 0;
                }
                // A 64-bit integer is exact in a long double's mantissa.
                const long double x = a.integral ? static_cast<long double>(a.integer) : a.real;
                const long double y = b.integral ? static_cast<long double>(b.integer) : b.real;
                return x < y ? -1 : x > y ? 1 : 0;
            }
            case Rank::text:
            case Rank::blob: {
                const int c = a.bytes.compare(b.bytes);
                return c < 0 ? -1 : c > 0 ? 1 : 0;
            }
        }
        return 0;
    }
};

// A mapped row of the list with the three values it is ordered by: active
// first, then usable, then the key in the direction.
template <typename T>
struct Listed {
    SortValue active;
    SortValue usable;
    SortValue key;
    T value;
};

// Maps a row of the list statement (ProfileDao::watchAllColumns).
template <typename T, typename MapRow>
auto listedRow(MapRow map) {
    return [map](const DbRow& row) -> tl::expected<Listed<T>, DbError> {
        auto value = map(row);
        if (!value) {
            return tl::make_unexpected(value.error());
        }
        return Listed<T>{SortValue::of(row.find(QStringLiteral("sort_active"))),
                         SortValue::of(row.find(QStringLiteral("sort_usable"))),
                         SortValue::of(row.find(QStringLiteral("sort_key"))), *std::move(value)};
    };
}

// The watched query of the list: every row read and mapped through `memo`
// (only the rows that changed since the last run), then put in order here
// rather than by SQLite, whose sorter would copy every column of every row.
// Rows equal in all three keys keep the table's (rowid) order. The
// reference time is bound once, in the memo's statement: a row that
// expires while watched keeps its place.
template <typename T>
auto sortedQuery(std::shared_ptr<DbRowMemo<Listed<T>>> memo, SortMode mode) {
    return [memo, mode](DbConnection& c) -> tl::expected<std::vector<T>, DbError> {
        auto rows = memo->select(c);
        if (!rows) {
            return tl::make_unexpected(rows.error());
        }
        auto& order = *rows;
        const bool ascending = mode == SortMode::ascending;
        std::stable_sort(order.begin(), order.end(), [ascending](const auto& x, const auto& y) {
            if (const int c = SortValue::compare(x->active, y->active); c != 0) {
                return c > 0;
            }
            if (const int c = SortValue::compare(x->usable, y->usable); c != 0) {
                return c > 0;
            }
            const int c = SortValue::compare(x->key, y->key);
            return ascending ? c < 0 : c > 0;
        });
        std::vector<T> sorted;
        sorted.reserve(order.size());
        for (const auto& row : order) {
            sorted.push_back(row->value);
        }
        return sorted;
    };
}

// The list of the given order, each row mapped by `map`.
template <typename T, typename MapRow>
StreamPtr<std::vector<T>> watchedList(Db& db, ProfilesSort sort, SortMode mode, MapRow map) {
    const double reference = ProfileDao::julianDay(QDateTime::currentDateTimeUtc());
    auto memo = std::make_shared<DbRowMemo<Listed<T>>>(
        ProfileEntriesTable::name(), QStringLiteral("id"), ProfileDao::watchAllColumns(sort),
        SqlParams{SqlValue(reference)}, listedRow<T>(std::move(map)));
    return watched<std::vector<T>>(db, sortedQuery<T>(std::move(memo), mode), false);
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

QString ProfileDao::sortColumns(ProfilesSort sort) {
    // Usable: the integer quotient of traffic by allowance is NULL or below 1,
    // and the expiry is not at or before the reference time (or unknown).
    // Dates are stored as text with an offset, so they compare as instants.
    const QString key = sort == ProfilesSort::name ? QStringLiteral("name")
                                                   : QStringLiteral("julianday(last_update)");
    return QStringLiteral(
               "active AS sort_active, "
               "(COALESCE((download + upload) / total < 1, 1) AND "
               "COALESCE(NOT (julianday(expire) <= ?), 1)) AS sort_usable, %1 AS sort_key")
        .arg(key);
}

QString ProfileDao::watchAllColumns(ProfilesSort sort) {
    return QStringLiteral("*, ") + sortColumns(sort);
}

double ProfileDao::julianDay(const QDateTime& instant) {
    // SQLite keeps a Julian day as whole milliseconds and divides the same way.
    constexpr qint64 kEpochJulianMs = 210866760000000LL;
    return static_cast<double>(instant.toMSecsSinceEpoch() + kEpochJulianMs) / 86400000.0;
}

StreamPtr<std::vector<ProfileEntry>> ProfileDao::watchAll(ProfilesSort sort, SortMode mode) {
    return profiledao::watchedList<ProfileEntry>(
        *db_, sort, mode, [](const DbRow& row) { return ProfileEntriesTable::map(row); });
}

StreamPtr<std::vector<ProfileEntity>> ProfileDao::watchAllProfiles(ProfilesSort sort,
                                                                   SortMode mode) {
    return profiledao::watchedList<ProfileEntity>(
        *db_, sort, mode, [](const DbRow& row) -> tl::expected<ProfileEntity, DbError> {
            auto entry = ProfileEntriesTable::map(row);
            if (!entry) {
                return tl::make_unexpected(entry.error());
            }
            auto profile = ProfileEntryMapper::toEntity(*entry);
            if (!profile) {
                return tl::make_unexpected(
                    DbError{DbErrorKind::mapping, profile.error().text, std::nullopt, {}});
            }
            return *std::move(profile);
        });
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
