#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <chrono>
#include <functional>
#include <optional>
#include <type_traits>

#include "core/async/SharedTask.h"
#include "core/async/TimeoutError.h"
#include "core/async/TimerScheduler.h"
#include "core/async/WithTimeout.h"
#include "core/error/AnyError.h"
#include "core/logger/Logger.h"

namespace velqor {

// Runs the named steps of start-up, one at a time, and logs each on the
// "bootstrap" logger:
//   info    "initializing [<name>]"                       before the step;
//   debug   "[<name>] initialized in <ms>ms"              after it succeeded;
//   warning "[<name>] not ready after <limit>ms, continuing without waiting"
//                                                         when its limit passed;
//   error   "[<name>] error initializing"                 when it failed.
//
// A step is a function that starts the work and returns its task. With a
// limit, the runner stops waiting when it passes; the work itself goes on.
class BootstrapStepRunner {
  public:
    using Clock = std::function<std::chrono::milliseconds()>;
    static constexpr std::chrono::milliseconds kTolerantLimit{1000};

    // `scheduler` times the limits; `clock` measures the steps (a steady clock
    // by default). Both must outlive the runner.
    explicit BootstrapStepRunner(TimerScheduler& scheduler, Clock clock = {});

    static const Logger& logger();
    std::chrono::milliseconds now() const { return clock_(); }

    // Runs one step and gives its value; any failure (the limit passing
    // included) is logged and thrown on.
    template <class T>
    QCoro::Task<T> init(QString name, std::function<QCoro::Task<T>()> action,
                        std::optional<std::chrono::milliseconds> timeout = std::nullopt) {
        logger().info(QStringLiteral("initializing [%1]").arg(name));
        const auto started = clock_();
        std::exception_ptr failure;
        try {
            if constexpr (std::is_void_v<T>) {
                co_await run<T>(std::move(action), timeout);
                logInitialized(name, started);
                co_return;
            } else {
                T value = co_await run<T>(std::move(action), timeout);
                logInitialized(name, started);
                co_return value;
            }
        } catch (...) {
            failure = std::current_exception();
        }
        logFailure(name, failure, timeout);
        std::rethrow_exception(failure);
    }

    // A tolerant step: `init` with the limit of 1000 ms, whose failure (the
    // limit passing included) is swallowed once logged; the result is then empty.
    template <class T>
    QCoro::Task<std::conditional_t<std::is_void_v<T>, bool, std::optional<T>>> safeInit(
        QString name, std::function<QCoro::Task<T>()> action) {
        try {
            if constexpr (std::is_void_v<T>) {
                co_await init<T>(std::move(name), std::move(action), kTolerantLimit);
                co_return true;
            } else {
                co_return co_await init<T>(std::move(name), std::move(action), kTolerantLimit);
            }
        } catch (...) {
        }
        if constexpr (std::is_void_v<T>) {
            co_return false;
        } else {
            co_return std::nullopt;
        }
    }

  private:
    template <class T>
    QCoro::Task<T> run(std::function<QCoro::Task<T>()> action,
                       std::optional<std::chrono::milliseconds> timeout) {
        if (!timeout) {
            co_return co_await action();
        }
        auto waited = co_await withTimeout(SharedTask<T>(action()), *timeout, scheduler_);
        if (!waited) {
            throw waited.error();
        }
        if constexpr (!std::is_void_v<T>) {
            co_return std::move(*waited);
        }
    }

    void logInitialized(const QString& name, std::chrono::milliseconds started) const;
    void logFailure(const QString& name, std::exception_ptr failure,
                    std::optional<std::chrono::milliseconds> timeout) const;

    TimerScheduler& scheduler_;
    Clock clock_;
};

}  // namespace velqor
