#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

#include "core/logger/AppLogger.h"
#include "core/state/Notifier.h"
#include "core/state/Ref.h"
#include "features/log/notifier/LogsOverviewState.h"
#include "features/log/notifier/ThrottledLogStream.h"
#include "features/log/widget/LogListModel.h"
#include "utils/CallbackDebouncer.h"

namespace velqor {

// The logs page's state: the core's live log, filtered by a message text and
// a lowest level, newest first. Holder: logsOverviewNotifierProvider.
//
// Follows the log repository's stream through a 250 ms throttle (timed by
// the container's scheduler); the subscription is paused while nothing
// watches the holder (unless the user paused it) and the holder is kept
// 20 s after its last watcher leaves. Rebuilt on every core restart signal:
// the state starts again (loading, empty filters) while the filters in use
// (activeFilter, activeLevelFilter) are kept and go on filtering.
//
// Views bind to `items` (updated in place) and the flags below.
class LogsOverviewNotifier : public Notifier<LogsOverviewState>,
                             private AppLogger<LogsOverviewNotifier> {
    Q_OBJECT
    Q_PROPERTY(QObject* items READ items CONSTANT)
    Q_PROPERTY(bool loading READ loading NOTIFY stateChanged)
    Q_PROPERTY(bool hasError READ hasError NOTIFY stateChanged)
    // The error's short presentation ("Unexpected error"); empty without error.
    Q_PROPERTY(QString errorText READ errorText NOTIFY stateChanged)
    Q_PROPERTY(bool paused READ paused NOTIFY stateChanged)
    Q_PROPERTY(QString filter READ filter NOTIFY stateChanged)
    // 0 for no level filter, then 1 + the level's place among the choices.
    Q_PROPERTY(int levelFilterIndex READ levelFilterIndex NOTIFY stateChanged)
    // Still loading while no core runs (logsCoreRunningProvider): the list
    // stays empty until a connection starts one, and the page says so
    // instead of waiting on.
    Q_PROPERTY(bool idle READ idle NOTIFY idleChanged)

  public:
    static constexpr auto keepAlive = std::chrono::seconds(20);
    static constexpr auto throttleWindow = std::chrono::milliseconds(250);
    static constexpr auto filterDelay = std::chrono::milliseconds(200);

    LogsOverviewNotifier();
    ~LogsOverviewNotifier() override;

    LogListModel* items() const { return model_; }
    bool loading() const;
    bool hasError() const;
    QString errorText() const;
    bool paused() const;
    QString filter() const;
    int levelFilterIndex() const;
    bool idle() const;

    // Filters by `text` (case-sensitive, on the whole message) 200 ms after
    // the last call; while loading or failed, from the next list on.
    Q_INVOKABLE void filterMessage(const QString& text);
    // Shows `level` and above; none shows every level.
    void filterLevel(std::optional<LogLevel> level);
    // 0 for every level, else 1 + the place among logLevelChoices().
    Q_INVOKABLE void filterLevelByIndex(int index);
    Q_INVOKABLE void pause();
    Q_INVOKABLE void resume();
    // Empties the core's log; the list empties at once on success. A failure
    // is logged and changes nothing.
    QCoro::Task<void> clear();
    Q_INVOKABLE void clearFromView();

    const QString& activeFilter() const { return activeFilter_; }
    const std::optional<LogLevel>& activeLevelFilter() const { return activeLevelFilter_; }

  signals:
    void idleChanged();

  protected:
    LogsOverviewState build() override;

  private:
    static QCoro::Task<void> addListeners(Ref ref, QPointer<LogsOverviewNotifier> self);
    void handle(const ThrottledLogStream::Event& event);
    std::vector<LogEntity> computeLogs() const;
    void update(LogsOverviewState next);
    void showLogs();

    LogListModel* model_;
    std::unique_ptr<ThrottledLogStream> logsSubscription_;
    // The last list received, newest first.
    std::vector<LogEntity> reversedLogs_;
    std::unique_ptr<OneShotScheduler> debounceTimers_;
    std::unique_ptr<CallbackDebouncer> filterDebouncer_;
    std::optional<LogLevel> activeLevelFilter_;
    QString activeFilter_;
    std::optional<bool> coreRunning_;
};

}  // namespace velqor
