#pragma once

#include <coroutine>
#include <optional>
#include <type_traits>
#include <utility>

#include "core/db/DbConnection.h"
#include "core/db/DbError.h"

namespace velqor {

// Awaiter of one job on the database worker: suspends the awaiting coroutine
// until the job's result is back on the database's own (UI) thread. A
// database that is closing answers at once with a "closed" error.
template <typename DbType, typename F>
class DbCall {
  public:
    using Result = std::invoke_result_t<F&, DbConnection&>;

    DbCall(DbType* db, F job) : db_(db), job_(std::move(job)) {}

    bool await_ready() const noexcept { return false; }

    bool await_suspend(std::coroutine_handle<> handle) {
        const bool posted = db_->post(std::move(job_), [this, handle](Result result) {
            result_.emplace(std::move(result));
            handle.resume();
        });
        if (!posted) {
            result_.emplace(tl::unexpect, DbError{DbErrorKind::closed,
                                                  QStringLiteral("the database is closed"),
                                                  std::nullopt,
                                                  {}});
        }
        return posted;
    }

    Result await_resume() { return std::move(*result_); }

  private:
    DbType* db_;
    F job_;
    std::optional<Result> result_;
};

}  // namespace velqor
