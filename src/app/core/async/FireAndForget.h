#pragma once

#include <QCoro/QCoroTask>

#include "core/error/UncaughtErrorHandler.h"

namespace velqor {

namespace detail {
template <class T>
QCoro::Task<void> runDetached(QCoro::Task<T> task, const char* where) {
    try {
        co_await task;
    } catch (...) {
        UncaughtErrorHandler::report(std::current_exception(), where);
    }
}
}  // namespace detail

// Lets a started task run on without anyone awaiting it. Its result is
// dropped; an exception that escapes it goes to the application's
// uncaught-error handler (UncaughtErrorHandler) instead of being lost.
// `where` (a string literal) names the origin in that report.
template <class T>
void fireAndForget(QCoro::Task<T> task, const char* where = "detached task") {
    detail::runDetached(std::move(task), where);
}

}  // namespace velqor
