#pragma once

#include <QHash>
#include <QString>
#include <functional>
#include <mutex>
#include <tl/expected.hpp>
#include <utility>
#include <vector>

#include "core/db/DbError.h"
#include "core/db/DbRow.h"

namespace velqor {

// Maps the rows of a query that runs again and again (a watched query) and
// remembers what the latest run gave: a row whose key and values equal a row
// of the latest run gives that run's value without being mapped again. After
// a single write, a large result is mostly rows that did not change, and the
// mapping (dates, checks) is what costs. Only the latest run is kept; a
// failed run keeps nothing. Rows without a text key are always mapped.
template <typename T>
class DbRowMemo {
  public:
    using Map = std::function<tl::expected<T, DbError>(const DbRow&)>;

    DbRowMemo(QString keyColumn, Map map)
        : keyColumn_(std::move(keyColumn)), map_(std::move(map)) {}

    tl::expected<std::vector<T>, DbError> mapAll(std::vector<DbRow> rows) {
        const std::lock_guard lock(mutex_);
        // Another column list (another statement) makes every kept row unlike.
        if (!rows.empty() && rows.front().columns() != columns_) {
            kept_.clear();
            columns_ = rows.front().columns();
        }
        QHash<QString, Kept> next;
        next.reserve(static_cast<qsizetype>(rows.size()));
        std::vector<T> out;
        out.reserve(rows.size());
        for (auto& row : rows) {
            const SqlValue* key = row.find(keyColumn_);
            const QString* keyText =
                key != nullptr ? std::get_if<QString>(&key->storage()) : nullptr;
            if (keyText == nullptr) {
                auto value = map_(row);
                if (!value) {
                    return fail(value.error());
                }
                out.push_back(*std::move(value));
                continue;
            }
            const QString id = *keyText;
            if (auto kept = kept_.find(id); kept != kept_.end() && kept->values == row.values()) {
                out.push_back(kept->value);
                next.insert(id, std::move(*kept));
                kept_.erase(kept);
                continue;
            }
            auto value = map_(row);
            if (!value) {
                return fail(value.error());
            }
            out.push_back(*value);
            next.insert(id, Kept{row.takeValues(), *std::move(value)});
        }
        kept_ = std::move(next);
        return out;
    }

  private:
    struct Kept {
        std::vector<SqlValue> values;
        T value;
    };

    tl::unexpected<DbError> fail(const DbError& error) {
        kept_.clear();
        return tl::make_unexpected(error);
    }

    QString keyColumn_;
    Map map_;
    std::mutex mutex_;
    QStringList columns_;
    QHash<QString, Kept> kept_;
};

}  // namespace velqor
