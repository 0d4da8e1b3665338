#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <mutex>
#include <tl/expected.hpp>
#include <utility>
#include <vector>

#include "core/db/DbConnection.h"
#include "core/db/DbError.h"
#include "core/db/DbRawRow.h"
#include "core/db/DbRow.h"
#include "core/db/SqlIdentifier.h"
#include "core/db/SqlValue.h"

namespace velqor {

// Reads and maps every row of one table for a query that runs again and
// again (a watched query), and remembers what the latest run gave by rowid.
// After a single write a large table is mostly rows that did not change, and
// reading them in full and mapping them (dates, JSON, checks) is what costs.
//
// A run first lists the table's rowids with each row's key (one pass that
// decodes no other column). A row the connection has not changed since the
// latest run (DbConnection::changes()) and whose key is the same gives that
// run's value; only the other rows are read in full and mapped. The key
// guards against rowids that move without a row change being seen (VACUUM
// may renumber them). The whole run reads one snapshot of the file.
//
// Values come in rowid order, the order a plain scan of the table gives.
// Only the latest run is kept; a failed run keeps nothing.
template <typename T>
class DbRowMemo {
  public:
    using Map = std::function<tl::expected<T, DbError>(const DbRow&)>;
    using Values = std::vector<std::shared_ptr<const T>>;

    // `columns` is the select list of one full row (expressions and "?"
    // placeholders allowed, bound to `params`, which stay fixed); the row
    // handed to `map` holds them after a first column "rowid".
    DbRowMemo(QString table, QString keyColumn, QString columns, SqlParams params, Map map)
        : table_(std::move(table)),
          params_(std::move(params)),
          map_(std::move(map)),
          listSql_(QStringLiteral("SELECT rowid, %1 FROM %2 ORDER BY rowid")
                       .arg(quoteSqlIdentifier(keyColumn), quoteSqlIdentifier(table_))),
          rowsSql_(
              QStringLiteral("SELECT rowid, %1 FROM %2").arg(columns, quoteSqlIdentifier(table_))) {
    }

    tl::expected<Values, DbError> select(DbConnection& c) {
        const std::lock_guard lock(mutex_);
        auto result = c.autocommit() ? c.transaction([&] { return run(c); }) : run(c);
        if (!result) {
            kept_.clear();
            ran_ = false;
        }
        return result;
    }

    // Beyond this share of changed rows, they are read in one pass over the
    // table rather than one look-up each.
    static constexpr size_t kLookupShare = 8;
    // Rowids per look-up statement.
    static constexpr size_t kLookupBatch = 200;

  private:
    struct Kept {
        QByteArray listed;  // the rowid and key as listed
        std::shared_ptr<const T> value;
        quint64 seen = 0;  // the run that listed it last
    };

    tl::expected<Values, DbError> run(DbConnection& c) {
        if (auto noted = c.noteOutsideChanges(); !noted) {
            return tl::make_unexpected(noted.error());
        }
        const DbChangeLog& changes = c.changes();
        if (ran_ && changes.tableChangedSince(table_, ranAt_)) {
            kept_.clear();
        }
        const quint64 now = changes.count();
        const quint64 runNumber = ++runs_;

        Values values;
        values.reserve(static_cast<size_t>(kept_.size()));
        // Rows to read in full: their position in `values` and listing.
        QHash<qint64, std::pair<size_t, QByteArray>> wanted;
        QByteArray listed;
        auto scanned =
            c.selectEach(listSql_, {}, [&](const DbRawRow& row) -> tl::expected<void, DbError> {
                const qint64 rowid = row.value(0).integer().value_or(0);
                listed.resize(0);
                row.appendEncoded(listed);
                auto kept = kept_.find(rowid);
                if (kept != kept_.end() && kept->listed == listed &&
                    !changes.rowChangedSince(table_, rowid, ranAt_)) {
                    kept->seen = runNumber;
                    values.push_back(kept->value);
                    return {};
                }
                wanted.insert(rowid,
                              {values.size(), QByteArray(listed.constData(), listed.size())});
                values.emplace_back();
                return {};
            });
        if (!scanned) {
            return tl::make_unexpected(scanned.error());
        }
        kept_.removeIf([runNumber](const auto& entry) { return entry.value().seen != runNumber; });

        auto read = [&](const DbRawRow& raw) -> tl::expected<void, DbError> {
            const qint64 rowid = raw.value(0).integer().value_or(0);
            auto slot = wanted.find(rowid);
            if (slot == wanted.end()) {
                return {};
            }
            auto value = map_(raw.toRow());
            if (!value) {
                return tl::make_unexpected(value.error());
            }
            auto shared = std::make_shared<const T>(*std::move(value));
            values[slot->first] = shared;
            kept_.insert(rowid, Kept{std::move(slot->second), std::move(shared), runNumber});
            wanted.erase(slot);
            return {};
        };
        if (static_cast<size_t>(wanted.size()) * kLookupShare > values.size()) {
            if (auto done = c.selectEach(rowsSql_, params_, read); !done) {
                return tl::make_unexpected(done.error());
            }
        } else if (!wanted.isEmpty()) {
            const QList<qint64> rowids = wanted.keys();
            for (qsizetype from = 0; from < rowids.size(); from += kLookupBatch) {
                const qsizetype n = std::min<qsizetype>(kLookupBatch, rowids.size() - from);
                SqlParams params = params_;
                QString placeholders;
                for (qsizetype i = 0; i < n; ++i) {
                    params.emplace_back(rowids[from + i]);
                    placeholders += i == 0 ? QStringLiteral("?") : QStringLiteral(", ?");
                }
                const QString sql =
                    rowsSql_ + QStringLiteral(" WHERE rowid IN (%1)").arg(placeholders);
                if (auto done = c.selectEach(sql, params, read); !done) {
                    return tl::make_unexpected(done.error());
                }
            }
        }
        if (!wanted.isEmpty()) {
            return tl::make_unexpected(DbError{DbErrorKind::internal,
                                               QStringLiteral("a listed row could not be read"),
                                               std::nullopt,
                                               {}});
        }
        ran_ = true;
        ranAt_ = now;
        return values;
    }

    QString table_;
    SqlParams params_;
    Map map_;
    QString listSql_;
    QString rowsSql_;
    std::mutex mutex_;
    bool ran_ = false;
    quint64 ranAt_ = 0;  // the change count when the latest run read
    quint64 runs_ = 0;
    QHash<qint64, Kept> kept_;
};

}  // namespace velqor
