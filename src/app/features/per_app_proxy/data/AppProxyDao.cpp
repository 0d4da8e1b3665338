/*
 * Keeps an application's marks for a mode as bits in one flags column and changes them with SQL
 * run as jobs on the shared Db. A method packs its inputs by value into a job, hands it to run()
 * for a single statement or to transaction() for several, and awaits the result; the first failing
 * step ends the job with its error. The order in which a job clears, deletes and inserts decides
 * which rows survive. The watch works differently: it feeds a stream from a query that the
 * database repeats.
 */
#include "features/per_app_proxy/data/AppProxyDao.h"

#include <QStringList>
#include <functional>
#include <nlohmann/json.hpp>

#include "core/async/ReplaySubject.h"
#include "core/db/DbUpsert.h"
#include "core/db/tables/AppProxyEntriesCompanion.h"
#include "core/db/tables/AppProxyEntriesTable.h"
#include "core/error/AnyError.h"

namespace velqor {

namespace {

using Done = tl::expected<void, DbError>;
// The jobs of the coroutines below are std::functions: a lambda's own type in
// a coroutine's frame makes g++ warn (-Wsubobject-linkage).
template <class T>
using Job = std::function<tl::expected<T, DbError>(DbConnection&)>;

// Each mark is one bit: user 1, forced deselection 2, automatic 4. A row's flags combine them, so
// 5 is an automatic row the user also ticked and 6 an automatic row the user turned off.
const qint64 kUser = pkgFlagValue(PkgFlag::userSelection);
const qint64 kForced = pkgFlagValue(PkgFlag::forceDeselection);
const qint64 kAuto = pkgFlagValue(PkgFlag::autoSelection);

Done execute(DbConnection& c, const QString& sql, const SqlParams& params) {
    auto changed = c.execute(sql, params);
    if (!changed) {
        return tl::make_unexpected(changed.error());
    }
    return {};
}

// Inserts (mode, name, flags); an existing row gets its flags or-ed with these.
Done insertOrMerge(DbConnection& c, AppProxyMode mode, const QString& name, qint64 flags) {
    // In an upsert, excluded is the row that could not be inserted, so the or keeps the marks
    // already there: a row at 4 given 1 ends at 5.
    const DbUpsert merge{
        {},
        AppProxyEntriesCompanion::custom({QStringLiteral("\"flags\" | excluded.\"flags\""), {}})};
    auto inserted = c.insert(AppProxyEntriesCompanion::insert(mode, name, flags), merge);
    if (!inserted) {
        return tl::make_unexpected(inserted.error());
    }
    return {};
}

// Compares the whole flags value, not one bit: with 4 it deletes the rows at 4 and leaves those at
// 5 and 6.
Done deleteExactly(DbConnection& c, AppProxyMode mode, qint64 flags) {
    return execute(c, QStringLiteral("DELETE FROM app_proxy_entries WHERE mode = ? AND flags = ?"),
                   {appProxyModeName(mode), flags});
}

// The complement keeps the other bits: clearing 4 turns 5 into 1. A row that held nothing else
// stays behind at 0, so callers have to delete such rows before or after.
Done clearBits(DbConnection& c, AppProxyMode mode, qint64 bits) {
    return execute(c,
                   QStringLiteral("UPDATE app_proxy_entries SET flags = flags & ? WHERE mode = ?"),
                   {~bits, appProxyModeName(mode)});
}

AnyError toAnyError(const DbError& error) {
    return AnyError::of(ErrorKind::other, error.toString());
}

}  // namespace

StreamPtr<std::vector<AppProxyEntry>> AppProxyDao::watchFilterForDisplay(
    AppProxyMode mode, QSet<QString> packageNames) {
    if (packageNames.isEmpty()) {
        auto once = ReplaySubject<std::vector<AppProxyEntry>>::seeded({});
        once->close();
        return once;
    }
    QStringList names(packageNames.begin(), packageNames.end());
    // A QSet has no fixed order; sorting gives the same JSON text for the same set.
    names.sort();
    // The names go in as one JSON array parameter: no limit on their number.
    nlohmann::json array = nlohmann::json::array();
    for (const auto& name : names) {
        array.push_back(name.toStdString());
    }
    const QString namesJson = QString::fromStdString(array.dump());
    auto out = ReplaySubject<std::vector<AppProxyEntry>>::create();
    const QString modeName = appProxyModeName(mode);
    auto watch = db_->watch(
        {AppProxyEntriesTable::name()},
        [modeName,
         namesJson](DbConnection& c) -> tl::expected<std::vector<AppProxyEntry>, DbError> {
            // json_each yields one row per array element, so the text ["a","b"] matches the
            // packages a and b.
            auto rows = c.select(
                QStringLiteral("SELECT mode, pkg_name, flags FROM app_proxy_entries WHERE mode = ? "
                               "AND pkg_name IN (SELECT value FROM json_each(?))"),
                {modeName, namesJson});
            if (!rows) {
                return tl::make_unexpected(rows.error());
            }
            return AppProxyEntriesTable::mapAll(*rows);
        });
    auto* raw = watch.get();
    // A plain pointer is enough because the watch becomes a child of the stream below. Capturing
    // the shared pointer would have the stream own a connection that owns the stream, and neither
    // would be freed.
    Stream<std::vector<AppProxyEntry>>* target = out.get();
    QObject::connect(raw, &DbWatchBase::updated, out.get(), [raw, target] {
        if (raw->value()) {
            target->add(*raw->value());
        }
    });
    QObject::connect(raw, &DbWatchBase::failed, out.get(),
                     [target](const DbError& error) { target->addError(toAnyError(error)); });
    // The watch lives and stops with the stream.
    watch.release()->setParent(out.get());
    return out;
}

QCoro::Task<tl::expected<void, DbError>> AppProxyDao::updatePkg(AppProxyMode mode,
                                                                QString pkgName) {
    // This copy lives in the coroutine's frame and keeps the Db alive across the co_await even if
    // the AppProxyDao is destroyed meanwhile. The job likewise captures values and never uses
    // this.
    auto db = db_;
    Job<void> work = [mode, pkgName](DbConnection& c) -> Done {
        auto rows = c.select(QStringLiteral("SELECT flags FROM app_proxy_entries WHERE mode = ? "
                                            "AND pkg_name = ?"),
                             {appProxyModeName(mode), pkgName});
        if (!rows) {
            return tl::make_unexpected(rows.error());
        }
        // No row counts as no marks, so the first toggle gives 1.
        if (rows->empty()) {
            return insertOrMerge(c, mode, pkgName, pkgFlagAdd(PkgFlag::userSelection, 0));
        }
        auto flags = rows->front().integer(QStringLiteral("flags"));
        if (!flags) {
            return tl::make_unexpected(flags.error());
        }
        const qint64 current = *flags;
        const auto where = SqlParams{appProxyModeName(mode), pkgName};
        // Without the automatic bit the row stands for the user's choice alone, so toggling
        // removes it whether it was at 1 or 2.
        if ((current & kAuto) == 0) {
            return execute(
                c, QStringLiteral("DELETE FROM app_proxy_entries WHERE mode = ? AND pkg_name = ?"),
                where);
        }
        qint64 next = 0;
        // The forced bit is tested first: 6 drops both user marks and returns to 4. Otherwise 5
        // becomes 6, the forced mark taking the place of the user's, and 4 becomes 5.
        if ((current & kForced) != 0) {
            next = current & ~(kUser | kForced);
        } else if ((current & kUser) != 0) {
            next = pkgFlagAdd(PkgFlag::forceDeselection, current);
        } else {
            next = pkgFlagAdd(PkgFlag::userSelection, current);
        }
        return execute(
            c,
            QStringLiteral(
                "UPDATE app_proxy_entries SET flags = ? WHERE mode = ? AND pkg_name = ?"),
            {next, appProxyModeName(mode), pkgName});
    };
    auto task = db->transaction(std::move(work));
    co_return co_await task;
}

QCoro::Task<tl::expected<QStringList, DbError>> AppProxyDao::getPkgsByFlag(PkgFlag flag,
                                                                           AppProxyMode mode) {
    auto db = db_;
    const qint64 bit = pkgFlagValue(flag);
    Job<QStringList> work = [bit, mode](DbConnection& c) -> tl::expected<QStringList, DbError> {
        // Masking before comparing finds the bit among others: asking for 4 matches 4, 5 and 6.
        auto rows = c.select(QStringLiteral("SELECT pkg_name FROM app_proxy_entries WHERE "
                                            "mode = ? AND (flags & ?) = ?"),
                             {appProxyModeName(mode), bit, bit});
        if (!rows) {
            return tl::make_unexpected(rows.error());
        }
        QStringList names;
        for (const auto& row : *rows) {
            auto name = row.text(QStringLiteral("pkg_name"));
            if (!name) {
                return tl::make_unexpected(name.error());
            }
            names << *name;
        }
        return names;
    };
    auto task = db->run(std::move(work));
    co_return co_await task;
}

QCoro::Task<tl::expected<void, DbError>> AppProxyDao::importPkgs(PerAppProxyBackup backup) {
    auto db = db_;
    Job<void> work = [backup](DbConnection& c) -> Done {
        const QString deleteEmpty = QStringLiteral("DELETE FROM app_proxy_entries WHERE flags = 0");
        if (auto done = execute(c, deleteEmpty, {}); !done) {
            return done;
        }
        // Only the automatic marks stay.
        if (auto done = execute(c, QStringLiteral("UPDATE app_proxy_entries SET flags = flags & ?"),
                                {~(kUser | kForced)});
            !done) {
            return done;
        }
        // The mask leaves a row that had only user marks at 0, and this second delete removes it;
        // a row at 5 is now at 4 and stays.
        if (auto done = execute(c, deleteEmpty, {}); !done) {
            return done;
        }
        // The lists are referenced inside the captured backup, which outlives the loop. Names
        // merge into what the mask left: an automatic row at 4 becomes 5 if selected or 6 if
        // deselected, and a name without a row gets a new one at 1 or 2.
        const struct {
            AppProxyMode mode;
            const QStringList& names;
            qint64 flags;
        } groups[] = {
            {AppProxyMode::include, backup.include.selected, kUser},
            {AppProxyMode::include, backup.include.deselected, kForced},
            {AppProxyMode::exclude, backup.exclude.selected, kUser},
            {AppProxyMode::exclude, backup.exclude.deselected, kForced},
        };
        for (const auto& group : groups) {
            for (const auto& name : group.names) {
                if (auto done = insertOrMerge(c, group.mode, name, group.flags); !done) {
                    return done;
                }
            }
        }
        return {};
    };
    auto task = db->transaction(std::move(work));
    co_return co_await task;
}

QCoro::Task<tl::expected<void, DbError>> AppProxyDao::clearAll(AppProxyMode mode) {
    auto db = db_;
    Job<void> work = [mode](DbConnection& c) -> Done {
        return execute(c, QStringLiteral("DELETE FROM app_proxy_entries WHERE mode = ?"),
                       {appProxyModeName(mode)});
    };
    auto task = db->run(std::move(work));
    co_return co_await task;
}

QCoro::Task<tl::expected<void, DbError>> AppProxyDao::clearAutoSelected(AppProxyMode mode) {
    auto db = db_;
    Job<void> work = [mode](DbConnection& c) -> Done {
        // Has to come before the clearing: with bit 4 gone, the rows that held it alone would be
        // at 0 and this delete would miss them.
        if (auto done = deleteExactly(c, mode, kAuto); !done) {
            return done;
        }
        return clearBits(c, mode, kAuto);
    };
    auto task = db->transaction(std::move(work));
    co_return co_await task;
}

QCoro::Task<tl::expected<void, DbError>> AppProxyDao::revertForceDeselection(AppProxyMode mode) {
    auto db = db_;
    Job<void> work = [mode](DbConnection& c) -> Done {
        // Here the clearing comes first, since the rows to delete are known by the 0 it leaves: 2
        // becomes 0 and goes, 6 becomes 4 and stays.
        if (auto done = clearBits(c, mode, kForced); !done) {
            return done;
        }
        return deleteExactly(c, mode, 0);
    };
    auto task = db->transaction(std::move(work));
    co_return co_await task;
}

QCoro::Task<tl::expected<void, DbError>> AppProxyDao::applyAutoSelection(QSet<QString> packageNames,
                                                                         AppProxyMode mode) {
    QStringList names(packageNames.begin(), packageNames.end());
    names.sort();
    auto db = db_;
    Job<void> work = [names, mode](DbConnection& c) -> Done {
        // The old marks go before the new ones are given, or the clearing would wipe the new
        // selection too. Rows a at 4, b at 5 and c at 1 with the names c and d end as b at 1, c at
        // 5 and d at 4. An empty set just clears the old selection.
        if (auto done = deleteExactly(c, mode, kAuto); !done) {
            return done;
        }
        if (auto done = clearBits(c, mode, kAuto); !done) {
            return done;
        }
        for (const auto& name : names) {
            if (auto done = insertOrMerge(c, mode, name, kAuto); !done) {
                return done;
            }
        }
        return {};
    };
    auto task = db->transaction(std::move(work));
    co_return co_await task;
}

}  // namespace velqor
