#pragma once

#include <QPointer>
#include <functional>
#include <optional>
#include <tl/expected.hpp>
#include <utility>

#include "core/db/Db.h"
#include "core/db/DbConnection.h"
#include "core/db/DbError.h"
#include "core/db/DbWatchBase.h"

namespace velqor {

// A watched query with results of type T: value() is the latest successful
// result and error() the latest failure (cleared by a success). updated() or
// failed() is emitted on the database's thread after each run. Create it
// with Db::watch(); it stops when destroyed.
template <typename T>
class DbWatch : public DbWatchBase {
  public:
    using Query = std::function<tl::expected<T, DbError>(DbConnection&)>;

    DbWatch(Db* db, QStringList tables, Query query)
        : DbWatchBase(db, std::move(tables)), query_(std::move(query)) {
        start();
    }

    const std::optional<T>& value() const { return value_; }
    const std::optional<DbError>& error() const { return error_; }
    // Moves the latest successful result out (value() is empty after it), for
    // a listener that hands it on rather than copying a large result.
    std::optional<T> takeValue() { return std::exchange(value_, std::nullopt); }

  protected:
    bool runQuery() override {
        QPointer<DbWatch> self(this);
        return db()->post(query_, [self](tl::expected<T, DbError> result) {
            if (self) {
                self->accept(std::move(result));
            }
        });
    }

  private:
    void accept(tl::expected<T, DbError> result) {
        if (result) {
            value_ = std::move(*result);
            error_.reset();
        } else {
            error_ = result.error();
        }
        // Signals first, then maybe another run: a listener sees each result.
        QPointer<DbWatch> self(this);
        if (error_) {
            emit failed(*error_);
        } else {
            emit updated();
        }
        if (self) {
            runFinished();
        }
    }

    Query query_;
    std::optional<T> value_;
    std::optional<DbError> error_;
};

}  // namespace velqor
