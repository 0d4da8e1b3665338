#pragma once

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>

#include "core/async/SharedTask.h"
#include "core/async/TimerScheduler.h"

namespace velqor {

// Runs one named task about every `interval` while started, on the event
// loop, timed by a TimerScheduler (the container's: the real one, or a test's
// hand-driven fake). The status it keeps (idle, running, finished; the start
// of the latest run; its owner) lives in memory only.
//
// The loop looks at the status: when less than the limit (`interval` after a
// finished run, `timeout` otherwise) has passed since the latest run started,
// it waits half the limit, bounded by `shortestSleep` and `longestSleep`, and
// looks again. Otherwise it claims a run and waits for the task at most
// `timeout`: a task that ends in time without error marks the run finished;
// one that raises or takes longer leaves it running (a late task is
// abandoned, not interrupted).
class PeriodicTaskScheduler {
  public:
    using Task = std::function<QCoro::Task<void>()>;

    struct Settings {
        QString name;
        std::chrono::seconds interval{900};
        std::chrono::seconds timeout{300};
        std::chrono::seconds shortestSleep{300};
        std::chrono::seconds longestSleep{10800};
    };

    enum class RunState { idle, running, finished };

    struct Status {
        RunState state = RunState::idle;
        // UTC; the Unix epoch before the first run.
        QDateTime startedAt = QDateTime::fromMSecsSinceEpoch(0, Qt::UTC);
        QString owner;
    };

    PeriodicTaskScheduler(Settings settings, Task task, TimerScheduler& timers);
    // Stops the loop; a run in progress goes on unobserved.
    ~PeriodicTaskScheduler();
    PeriodicTaskScheduler(const PeriodicTaskScheduler&) = delete;
    PeriodicTaskScheduler& operator=(const PeriodicTaskScheduler&) = delete;

    // Starts the loop; later calls, and calls after stop(), do nothing.
    void start();
    // Ends the loop (a wait ends at once; a run in progress is no longer
    // waited for but goes on). Completes once the loop has ended.
    SharedTask<void> stop();

    // A run now, unless the latest run is still running and started no more
    // than `timeout` ago: then nothing happens. Works whether or not the loop
    // was started. Completes when the run ended, was abandoned, or was not
    // made.
    QCoro::Task<void> runNow();

    const Settings& settings() const;
    Status status() const;
    bool isStarted() const;

    // How long the loop waits before looking at the status again, given the
    // time since the latest run started; zero when a run is due now.
    static std::chrono::milliseconds waitBeforeNextRun(const Settings& settings,
                                                       const Status& status, const QDateTime& now);

  private:
    struct State;
    static QCoro::Task<void> loop(std::shared_ptr<State> state);
    static QCoro::Task<void> claimAndRun(std::shared_ptr<State> state);

    std::shared_ptr<State> state_;
};

}  // namespace velqor
