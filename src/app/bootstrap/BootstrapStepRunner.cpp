/*
 * Gives the step runner its clock and its log lines, while the templates in the header do the
 * awaiting. A start time read from the clock comes back to logInitialized, which subtracts it from
 * a second reading. A caught failure comes to logFailure, which chooses between a warning and an
 * error and leaves the rethrowing to its caller.
 */
#include "bootstrap/BootstrapStepRunner.h"

namespace velqor {

BootstrapStepRunner::BootstrapStepRunner(TimerScheduler& scheduler, Clock clock)
    : scheduler_(scheduler), clock_(std::move(clock)) {
    // Calling an empty std::function throws, so the fallback has to be in place before a step
    // takes its start time.
    if (!clock_) {
        clock_ = [] {
            return std::chrono::duration_cast<std::chrono::milliseconds>(
                std::chrono::steady_clock::now().time_since_epoch());
        };
    }
}

const Logger& BootstrapStepRunner::logger() {
    static const Logger& named = Logger::named(QStringLiteral("bootstrap"));
    return named;
}

void BootstrapStepRunner::logInitialized(const QString& name,
                                         std::chrono::milliseconds started) const {
    logger().debug(
        QStringLiteral("[%1] initialized in %2ms").arg(name).arg((clock_() - started).count()));
}

void BootstrapStepRunner::logFailure(const QString& name, std::exception_ptr failure,
                                     std::optional<std::chrono::milliseconds> timeout) const {
    const AnyError error = AnyError::fromException(failure);
    bool timedOut = false;
    // An exception_ptr shows its type only when rethrown. Both handlers keep that inside this
    // method, so logging never replaces the failure that init() throws on.
    try {
        std::rethrow_exception(failure);
    } catch (const TimeoutError&) {
        timedOut = true;
    } catch (...) {
    }
    // Both conditions are needed: a step run without a limit may still throw a TimeoutError from
    // its own work, and it is then logged as an error because there is no limit to print.
    if (timedOut && timeout) {
        logger().warning(QStringLiteral("[%1] not ready after %2ms, continuing without waiting")
                             .arg(name)
                             .arg(timeout->count()),
                         error);
        return;
    }
    logger().error(QStringLiteral("[%1] error initializing").arg(name), error, error.stackTrace);
}

}  // namespace velqor
