#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <functional>
#include <mutex>
#include <tl/expected.hpp>
#include <utility>
#include <vector>

#include "core/db/DbConnection.h"
#include "core/db/DbError.h"
#include "core/db/DbRawRow.h"
#include "core/db/DbRow.h"

namespace velqor {

// Maps the rows of a query that runs again and again (a watched query) and
// remembers what the latest run gave: a row whose key and values equal a row
// of the latest run gives that run's value without being mapped again. After
// a single write, a large result is mostly rows that did not change, and the
// mapping (dates, JSON, checks) is what costs. Only the latest run is kept; a
// failed run keeps nothing. Rows without a text key are always mapped.
//
// select() reads the rows in place from SQLite: a row that did not change
// costs a comparison of its bytes and a copy of the kept value, and is never
// converted into a DbRow.
template <typename T>
class DbRowMemo {
  public:
    using Map = std::function<tl::expected<T, DbError>(const DbRow&)>;

    DbRowMemo(QString keyColumn, Map map)
        : keyColumn_(std::move(keyColumn)), map_(std::move(map)) {}

    // Maps rows already selected.
    tl::expected<std::vector<T>, DbError> mapAll(std::vector<DbRow> rows) {
        const std::lock_guard lock(mutex_);
        Run run(*this, rows.size());
        for (auto& row : rows) {
            run.columns(row.columns());
            const SqlValue* key = row.find(keyColumn_);
            const QString* keyText =
                key != nullptr ? std::get_if<QString>(&key->storage()) : nullptr;
            QByteArray& encoded = run.encoded();
            DbRawRow::appendEncoded(row.values(), encoded);
            auto taken = run.take(
                keyText != nullptr ? std::optional<QByteArray>(keyText->toUtf8()) : std::nullopt,
                [&row] { return row; });
            if (!taken) {
                return fail(taken.error());
            }
        }
        return run.finish();
    }

    // Runs the statement on `connection` and maps its rows; `alsoEach`, when
    // given, sees each row in place first (to read more from it).
    tl::expected<std::vector<T>, DbError> select(
        DbConnection& connection, const QString& sql, const SqlParams& params = {},
        const std::function<void(const DbRawRow&)>& alsoEach = {}) {
        const std::lock_guard lock(mutex_);
        Run run(*this, kept_.size());
        int keyIndex = -1;
        auto done = connection.selectEach(
            sql, params, [&](const DbRawRow& row) -> tl::expected<void, DbError> {
                if (run.columns(row.columns())) {
                    keyIndex = row.indexOf(keyColumn_);
                }
                if (alsoEach) {
                    alsoEach(row);
                }
                std::optional<QByteArray> key;
                if (keyIndex >= 0 && row.isText(keyIndex)) {
                    key = row.utf8(keyIndex).toByteArray();
                }
                row.appendEncoded(run.encoded());
                return run.take(std::move(key), [&row] { return row.toRow(); });
            });
        if (!done) {
            return fail(done.error());
        }
        return run.finish();
    }

  private:
    struct Kept {
        QByteArray encoded;
        T value;
    };

    // One pass over a result: the values so far and what the next run keeps.
    class Run {
      public:
        Run(DbRowMemo& memo, size_t expected) : memo_(memo) {
            next_.reserve(static_cast<qsizetype>(expected));
            out_.reserve(expected);
        }

        // Notes the result's column list; true for the first row. Another
        // column list (another statement) makes every kept row unlike.
        bool columns(const QStringList& columns) {
            if (seenColumns_) {
                return false;
            }
            seenColumns_ = true;
            if (columns != memo_.columns_) {
                memo_.kept_.clear();
                memo_.columns_ = columns;
            }
            return true;
        }

        // The row's encoding goes here before take(); cleared by take().
        QByteArray& encoded() { return encoded_; }

        template <typename MakeRow>
        tl::expected<void, DbError> take(std::optional<QByteArray> key, MakeRow makeRow) {
            if (key) {
                if (auto kept = memo_.kept_.find(*key);
                    kept != memo_.kept_.end() && kept->encoded == encoded_) {
                    out_.push_back(kept->value);
                    next_.insert(*key, std::move(*kept));
                    memo_.kept_.erase(kept);
                    encoded_.resize(0);
                    return {};
                }
            }
            auto value = memo_.map_(makeRow());
            if (!value) {
                return tl::make_unexpected(value.error());
            }
            out_.push_back(*value);
            if (key) {
                next_.insert(*key, Kept{QByteArray(encoded_.constData(), encoded_.size()),
                                        *std::move(value)});
            }
            encoded_.resize(0);
            return {};
        }

        std::vector<T> finish() {
            memo_.kept_ = std::move(next_);
            return std::move(out_);
        }

      private:
        DbRowMemo& memo_;
        QHash<QByteArray, Kept> next_;
        std::vector<T> out_;
        QByteArray encoded_;
        bool seenColumns_ = false;
    };

    tl::unexpected<DbError> fail(const DbError& error) {
        kept_.clear();
        return tl::make_unexpected(error);
    }

    QString keyColumn_;
    Map map_;
    std::mutex mutex_;
    QStringList columns_;
    QHash<QByteArray, Kept> kept_;
};

}  // namespace velqor
