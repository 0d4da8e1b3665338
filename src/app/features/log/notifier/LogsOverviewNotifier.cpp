/*
 * Keeps the logs page's state and its row model in step with the core's log. build() sets up the
 * life cycle and queues addListeners(), which subscribes through a throttled stream. handle()
 * stores each delivered list newest first, computeLogs() filters it, and update() passes the
 * result to the model and the state. Filter changes run the same last two steps on the stored
 * list, without asking the core again. Code that resumes after an await has to check that the
 * notifier still exists and is mounted.
 */
#include "features/log/notifier/LogsOverviewNotifier.h"

#include <QMetaObject>
#include <QQmlEngine>
#include <algorithm>

#include "core/async/FireAndForget.h"
#include "core/localization/TranslationsProvider.h"
#include "core/model/ErrorPresenter.h"
#include "core/model/Failures.h"
#include "core/state/RefLifeCycle.h"
#include "features/log/data/LogRepositoryProvider.h"
#include "features/log/notifier/LogsCoreRunningProvider.h"
#include "tavrincore/CoreRestartSignalProvider.h"
#include "utils/TimerOneShotScheduler.h"

namespace velqor {

LogsOverviewNotifier::LogsOverviewNotifier() : model_(new LogListModel(this)) {
    // Keeps the QML engine from ever deleting the model, which belongs to the notifier as its
    // QObject child.
    QQmlEngine::setObjectOwnership(model_, QQmlEngine::CppOwnership);
    // idle() depends on loading(), so a state change may alter it; changes of coreRunning_ emit
    // idleChanged on their own.
    connect(this, &LogsOverviewNotifier::stateChanged, this, &LogsOverviewNotifier::idleChanged);
}

// The debouncer goes before the timers it runs on.
LogsOverviewNotifier::~LogsOverviewNotifier() {
    filterDebouncer_.reset();
    logsSubscription_.reset();
}

bool LogsOverviewNotifier::loading() const {
    const auto& state = currentState();
    return !state || state->logs.isLoading();
}

bool LogsOverviewNotifier::hasError() const {
    const auto& state = currentState();
    return state && state->logs.hasError();
}

QString LogsOverviewNotifier::errorText() const {
    const auto& state = currentState();
    if (!state || !state->logs.hasError()) {
        return {};
    }
    const auto translations = ref().read(translationsProvider);
    // Until translations are there, the error's own text stands in for the presented one.
    if (!translations.value() || !*translations.value()) {
        return state->logs.error()->text;
    }
    return ErrorPresenter::presentShortError(**translations.value(), *state->logs.error());
}

bool LogsOverviewNotifier::paused() const {
    const auto& state = currentState();
    return state && state->paused;
}

QString LogsOverviewNotifier::filter() const {
    const auto& state = currentState();
    return state ? state->filter : QString();
}

int LogsOverviewNotifier::levelFilterIndex() const {
    const auto& state = currentState();
    if (!state || !state->levelFilter) {
        return 0;
    }
    const auto& choices = logLevelChoices();
    const auto found = std::find(choices.begin(), choices.end(), *state->levelFilter);
    // Place 0 means no filter, so the choices start at 1: with trace, debug, info and warn, info
    // gives 3. A level that is not among the choices gives 0.
    return found == choices.end() ? 0 : static_cast<int>(found - choices.begin()) + 1;
}

bool LogsOverviewNotifier::idle() const {
    // coreRunning_ is optional, and an empty one does not equal false, so an unknown core state is
    // not idle.
    return loading() && coreRunning_ == false;
}

LogsOverviewState LogsOverviewNotifier::build() {
    const Ref ref = this->ref();
    RefLifeCycle::disposeDelay(ref, keepAlive);
    // Made in the first build and kept through rebuilds.
    if (!filterDebouncer_) {
        debounceTimers_ = std::make_unique<TimerOneShotScheduler>(ref.container().scheduler());
        // The deleter does nothing: debounceTimers_ stays the owner, and the debouncer only
        // borrows the scheduler.
        filterDebouncer_ = std::make_unique<CallbackDebouncer>(
            filterDelay, std::shared_ptr<OneShotScheduler>(debounceTimers_.get(), [](auto*) {}));
    }
    ref.onDispose([this] {
        logger().debug(QStringLiteral("disposing"));
        if (logsSubscription_) {
            logsSubscription_->cancel();
        }
        logsSubscription_.reset();
    });
    // Nobody watches any more: the stream is paused but kept, so it still holds the newest list
    // for a watcher who returns before disposal.
    ref.onCancel([this] {
        if (logsSubscription_ && logsSubscription_->isPaused()) {
            return;
        }
        logger().debug(QStringLiteral("pausing"));
        if (logsSubscription_) {
            logsSubscription_->pause();
        }
    });
    ref.onResume([this] {
        const auto& state = currentState();
        // A pause chosen by the user outlasts the return of watchers; only resume() ends it.
        if (state && state->paused) {
            return;
        }
        if (logsSubscription_ && logsSubscription_->isPaused()) {
            logger().debug(QStringLiteral("resuming"));
            logsSubscription_->resume();
        }
    });
    // The running flag is merely listened to and touches nothing but idle; the restart signal
    // below is watched, so it rebuilds the whole state.
    ref.listen(
        logsCoreRunningProvider,
        [this](const auto&, const std::optional<bool>& running) {
            coreRunning_ = running;
            emit idleChanged();
        },
        true);
    logger().debug(QStringLiteral("adding listeners"));
    ref.watch(coreRestartSignalProvider);
    // Empties the rows by hand, since update() leaves them alone for a loading state. The stored
    // list and the active filters stay, but the filter methods show nothing from it until logs
    // holds data again.
    model_->setEntries({});
    // Subscribes once the build is over, so that the first list always finds
    // the new state in place.
    QMetaObject::invokeMethod(
        this,
        [ref, self = QPointer<LogsOverviewNotifier>(this)] {
            // The notifier may be gone or unmounted by the time the queued call runs.
            if (self && ref.mounted()) {
                fireAndForget(addListeners(ref, self), "logs overview");
            }
        },
        Qt::QueuedConnection);
    return LogsOverviewState{};
}

// Static, with a QPointer in place of `this`, because the notifier can be destroyed while the
// coroutine waits for the repository.
QCoro::Task<void> LogsOverviewNotifier::addListeners(Ref ref, QPointer<LogsOverviewNotifier> self) {
    // After a rebuild the earlier stream is still here; it is ended before the wait so that it
    // cannot deliver into the new state.
    if (self->logsSubscription_) {
        self->logsSubscription_->cancel();
        self->logsSubscription_.reset();
    }
    std::shared_ptr<LogRepository> repository;
    try {
        repository = co_await ref.readFuture(logRepositoryProvider);
    } catch (...) {
        const auto error = AnyError::fromCurrentException();
        if (!self || !ref.mounted()) {
            co_return;
        }
        logger().warning(QStringLiteral("error watching logs"), error);
        auto next = self->state();
        next.logs = AsyncValue<std::vector<LogEntity>>::error(error);
        self->update(std::move(next));
        co_return;
    }
    // Without a repository the state simply stays loading.
    if (!self || !ref.mounted() || !repository) {
        co_return;
    }
    auto stream = std::make_unique<ThrottledLogStream>(
        ref.container().scheduler(), throttleWindow,
        [notifier = self.data()](const ThrottledLogStream::Event& event) {
            notifier->handle(event);
        });
    // Paused by the user, or left, while the repository was awaited.
    if (self->state().paused || !ref.hasListeners()) {
        stream->pause();
    }
    // Comes after the pause above, so that a paused stream holds even its first list back.
    stream->listen(*repository);
    self->logsSubscription_ = std::move(stream);
}

// The event carries the whole buffer, oldest first, so it replaces the stored list: a, b, c is
// kept as c, b, a. On an error the stored list is dropped, while the model keeps its rows because
// update() only sets them for data.
void LogsOverviewNotifier::handle(const ThrottledLogStream::Event& event) {
    auto next = state();
    if (event) {
        reversedLogs_.assign(event->rbegin(), event->rend());
        next.logs = AsyncValue<std::vector<LogEntity>>::data(computeLogs());
    } else {
        reversedLogs_.clear();
        next.logs = AsyncValue<std::vector<LogEntity>>::error(Failures::toAnyError(event.error()));
    }
    update(std::move(next));
}

// A record must pass both filters, and the order is kept. Levels compare by their place in the
// enum, so a filter of warn keeps warn, error, fatal and panic and drops info.
std::vector<LogEntity> LogsOverviewNotifier::computeLogs() const {
    if (!activeLevelFilter_ && activeFilter_.isEmpty()) {
        return reversedLogs_;
    }
    std::vector<LogEntity> shown;
    shown.reserve(reversedLogs_.size());
    for (const auto& entry : reversedLogs_) {
        if (!activeFilter_.isEmpty() && !entry.message.contains(activeFilter_, Qt::CaseSensitive)) {
            continue;
        }
        if (activeLevelFilter_ && entry.level < *activeLevelFilter_) {
            continue;
        }
        shown.push_back(entry);
    }
    return shown;
}

void LogsOverviewNotifier::update(LogsOverviewState next) {
    if (next.logs.isData()) {
        // The rows are set before the state, so whoever reacts to the state change finds the
        // matching rows.
        model_->setEntries(*next.logs.value());
    }
    setState(std::move(next));
}

void LogsOverviewNotifier::filterMessage(const QString& text) {
    // Takes effect at once for lists that arrive during the delay; only refiltering the present
    // list waits for the debouncer. That debouncer is made in build(), so the notifier must have
    // been built.
    activeFilter_ = text;
    filterDebouncer_->call([this] {
        auto next = state();
        if (!next.logs.isData()) {
            return;
        }
        next.logs = AsyncValue<std::vector<LogEntity>>::data(computeLogs());
        next.filter = activeFilter_;
        update(std::move(next));
    });
}

void LogsOverviewNotifier::filterLevel(std::optional<LogLevel> level) {
    // Kept even when no list is there yet, so the next one is filtered by it. Unlike the text
    // filter, this applies without a delay.
    activeLevelFilter_ = level;
    auto next = state();
    if (!next.logs.isData()) {
        return;
    }
    next.logs = AsyncValue<std::vector<LogEntity>>::data(computeLogs());
    next.levelFilter = level;
    update(std::move(next));
}

void LogsOverviewNotifier::filterLevelByIndex(int index) {
    const auto& choices = logLevelChoices();
    // With four choices, 1 to 4 pick trace to warn; 0, a negative index or 5 and above clear the
    // filter.
    if (index <= 0 || index > static_cast<int>(choices.size())) {
        filterLevel(std::nullopt);
        return;
    }
    filterLevel(choices[static_cast<std::size_t>(index - 1)]);
}

void LogsOverviewNotifier::pause() {
    logger().debug(QStringLiteral("pausing"));
    // Before the subscription exists, the paused flag in the state is enough: addListeners() reads
    // it and pauses the new stream.
    if (logsSubscription_) {
        logsSubscription_->pause();
    }
    auto next = state();
    next.paused = true;
    update(std::move(next));
}

void LogsOverviewNotifier::resume() {
    logger().debug(QStringLiteral("resuming"));
    auto next = state();
    next.paused = false;
    update(std::move(next));
    // Comes last because the stream may deliver a held list at once through handle(). Had that
    // happened between copying and storing the state above, the older copy would overwrite the new
    // list.
    if (logsSubscription_) {
        logsSubscription_->resume();
    }
}

QCoro::Task<void> LogsOverviewNotifier::clear() {
    logger().debug(QStringLiteral("clearing"));
    QPointer<LogsOverviewNotifier> self(this);
    const Ref ref = this->ref();
    tl::expected<void, LogFailure> cleared;
    // A thrown error and a returned failure both end up in `cleared`, so one check below covers
    // them.
    try {
        const auto repository = co_await ref.readFuture(logRepositoryProvider);
        cleared = co_await repository->clearLogs();
    } catch (...) {
        cleared = tl::make_unexpected(
            LogFailure(LogUnexpectedFailure{{AnyError::fromCurrentException(), std::nullopt}}));
    }
    if (!cleared) {
        logger().warning(QStringLiteral("error clearing logs"),
                         Failures::toAnyError(cleared.error()));
        co_return;
    }
    // Either await may have outlived the notifier, so `this` is not used from here on, only
    // `self`.
    if (!self || !ref.mounted()) {
        co_return;
    }
    // A list held back by the throttle predates the clearing.
    if (self->logsSubscription_) {
        self->logsSubscription_->dropPending();
    }
    self->reversedLogs_.clear();
    auto next = self->state();
    // Also replaces a loading or error state, as an empty list is now known to be right.
    next.logs = AsyncValue<std::vector<LogEntity>>::data({});
    self->update(std::move(next));
}

void LogsOverviewNotifier::clearFromView() {
    fireAndForget(clear(), "logs page: clear");
}

}  // namespace velqor
