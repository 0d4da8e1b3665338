#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

#include "core/async/DeferredResult.h"
#include "core/async/Result.h"
#include "core/error/AnyError.h"
#include "core/error/StackTrace.h"

namespace velqor {

// Wraps a repository operation so that nothing it throws reaches the caller.
//
//   DeferredResult<Profile, ProfileFailure> update = ExceptionHandler::exceptionHandler(
//       [id] { return doUpdate(id); },   // QCoro::Task<Result<Profile, ProfileFailure>>
//       [](const AnyError& error, const QString& stackTrace) -> ProfileFailure {
//           return ProfileUnexpectedFailure{UnexpectedFailure::caught(error, stackTrace)};
//       });
//   auto result = co_await update();
//
// Each call of the deferred result calls `run` and awaits it; its result,
// success or failure, is returned unchanged. Anything `run` throws, before it
// returns its task or while that task runs, becomes the failure
// `onError(error, stackTrace)` (the error's own trace, else the trace where
// it was caught). Nothing is logged here.
class ExceptionHandler {
  public:
    template <class Run, class OnError>
    static auto exceptionHandler(Run run, OnError onError) {
        using Awaited = QCoro::detail::awaitable_return_type_t<std::invoke_result_t<Run&>>;
        using T = typename Awaited::value_type;
        using F = typename Awaited::error_type;
        static_assert(std::is_same_v<Awaited, Result<T, F>>,
                      "run must give a task of a success-or-failure result");
        static_assert(
            std::is_convertible_v<std::invoke_result_t<OnError&, const AnyError&, const QString&>,
                                  F>,
            "onError must make a failure of run's family");
        return DeferredResult<T, F>([run = std::move(run), onError = std::move(onError)] {
            return guarded<T, F>(run, onError);
        });
    }

  private:
    // Takes `run` and `onError` as std::function: a coroutine that keeps a
    // lambda's own type in its frame makes g++ warn (-Wsubobject-linkage).
    template <class T, class F>
    static QCoro::Task<Result<T, F>> guarded(
        std::function<QCoro::Task<Result<T, F>>()> run,
        std::function<F(const AnyError&, const QString&)> onError) {
        std::optional<AnyError> caught;
        try {
            co_return co_await run();
        } catch (...) {
            caught = AnyError::fromCurrentException();
        }
        co_return tl::unexpected<F>(onError(*caught, StackTrace::of(*caught)));
    }
};

}  // namespace velqor
