/*
 * A sleeping loop and direct calls share one way of running the task. loop() asks
 * waitBeforeNextRun() and either sleeps or awaits claimAndRun(), while runNow() goes to
 * claimAndRun() by itself; both meet in the shared status, where the latest claim wins. The
 * coroutines hold the State by shared pointer, so they can finish after the scheduler object is
 * gone. Once stopped, the loop cannot be started again.
 */
#include "features/profile/notifier/PeriodicTaskScheduler.h"

#include <QUuid>
#include <algorithm>
#include <exception>

#include "core/async/CancellationToken.h"
#include "core/async/Completer.h"
#include "core/async/Delay.h"
#include "core/async/FireAndForget.h"
#include "core/error/AnyError.h"
#include "core/logger/AppLogger.h"

namespace velqor {

struct PeriodicTaskScheduler::State : private AppLogger<PeriodicTaskScheduler> {
    Settings settings;
    Task task;
    // Not owned: it must outlive the loop and any run still waited for.
    TimerScheduler* timers;
    Status status;
    bool started = false;
    bool stopped = false;
    CancellationToken stopToken;
    Completer<void> loopEnded;

    QDateTime now() const {
        const auto since = std::chrono::duration_cast<std::chrono::milliseconds>(
            timers->currentTime().time_since_epoch());
        return QDateTime::fromMSecsSinceEpoch(since.count(), Qt::UTC);
    }

    using AppLogger<PeriodicTaskScheduler>::logger;
};

PeriodicTaskScheduler::PeriodicTaskScheduler(Settings settings, Task task, TimerScheduler& timers)
    : state_(std::make_shared<State>()) {
    state_->settings = std::move(settings);
    state_->task = std::move(task);
    state_->timers = &timers;
}

PeriodicTaskScheduler::~PeriodicTaskScheduler() {
    stop();
}

void PeriodicTaskScheduler::start() {
    if (state_->started || state_->stopped) {
        return;
    }
    state_->started = true;
    fireAndForget(loop(state_), "periodic task scheduler");
}

SharedTask<void> PeriodicTaskScheduler::stop() {
    if (!state_->stopped) {
        // Set before cancel(), since the loop it wakes tests this flag.
        state_->stopped = true;
        // Without a loop nothing else would complete loopEnded, and the returned future would stay
        // pending.
        if (!state_->started) {
            state_->loopEnded.complete();
        }
        state_->stopToken.cancel();
    }
    return state_->loopEnded.future();
}

QCoro::Task<void> PeriodicTaskScheduler::runNow() {
    auto state = state_;
    const auto& status = state->status;
    if (status.state == RunState::running &&
        status.startedAt.msecsTo(state->now()) <=
            std::chrono::duration_cast<std::chrono::milliseconds>(state->settings.timeout)
                .count()) {
        co_return;
    }
    co_await claimAndRun(state);
}

const PeriodicTaskScheduler::Settings& PeriodicTaskScheduler::settings() const {
    return state_->settings;
}

PeriodicTaskScheduler::Status PeriodicTaskScheduler::status() const {
    return state_->status;
}

bool PeriodicTaskScheduler::isStarted() const {
    return state_->started && !state_->stopped;
}

std::chrono::milliseconds PeriodicTaskScheduler::waitBeforeNextRun(const Settings& settings,
                                                                   const Status& status,
                                                                   const QDateTime& now) {
    using std::chrono::milliseconds;
    // Before the first run startedAt is the epoch, so elapsed exceeds any usual limit and the
    // first run is due at once.
    const milliseconds elapsed(status.startedAt.msecsTo(now));
    const milliseconds limit =
        status.state == RunState::finished ? settings.interval : settings.timeout;
    if (elapsed >= limit) {
        return milliseconds(0);
    }
    // With a limit of 900 s after a finished run the wait is 450 s; with 300 s otherwise, half is
    // 150 s, raised to a shortestSleep of 300 s. shortestSleep must not exceed longestSleep, as
    // std::clamp requires.
    return std::clamp<milliseconds>(limit / 2, settings.shortestSleep, settings.longestSleep);
}

QCoro::Task<void> PeriodicTaskScheduler::loop(std::shared_ptr<State> state) {
    while (!state->stopped) {
        const auto wait = waitBeforeNextRun(state->settings, state->status, state->now());
        if (wait.count() > 0) {
            co_await delay(wait, state->stopToken, *state->timers);
            // Looks again instead of running, because runNow() may have claimed a run during the
            // wait or stop() may have ended it.
            continue;
        }
        co_await claimAndRun(state);
    }
    state->loopEnded.complete();
}

QCoro::Task<void> PeriodicTaskScheduler::claimAndRun(std::shared_ptr<State> state) {
    const QString owner = QUuid::createUuid().toString(QUuid::WithoutBraces);
    state->status = Status{RunState::running, state->now(), owner};

    SharedTask<void> run;
    try {
        run = SharedTask<void>(state->task());
    } catch (...) {
        // A task that throws before returning a coroutine becomes a failed run, so both kinds of
        // error reach the handler below.
        run = SharedTask<void>::fromException(std::current_exception());
    }
    if (!run.isReady()) {
        // Waits for the run, its time-out or the scheduler's stop, whichever
        // comes first; the run itself is never interrupted.
        Completer<void> wake;
        auto timer = state->timers->schedule(state->settings.timeout, [wake] { wake.complete(); });
        auto stopped = state->stopToken.onCancel([wake] { wake.complete(); });
        run.whenReady([wake] { wake.complete(); });
        co_await wake.future();
    }
    if (!run.isReady()) {
        if (!state->stopped) {
            state->logger().warning(
                QStringLiteral("[%1] run is taking too long, abandoned").arg(state->settings.name));
        }
        // The status stays running, so the next look measures against `timeout` and not
        // `interval`.
        co_return;
    }
    try {
        run.result();
    } catch (...) {
        state->logger().warning(QStringLiteral("[%1] run failed").arg(state->settings.name),
                                AnyError::fromCurrentException());
        co_return;
    }
    // If another run has claimed the status meanwhile, its id differs and this one must not mark
    // it finished.
    if (state->status.owner == owner) {
        state->status.state = RunState::finished;
    }
}

}  // namespace velqor
