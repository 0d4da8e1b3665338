#pragma once

#include <QString>
#include <optional>
#include <vector>

#include "core/state/AsyncValue.h"
#include "features/log/model/LogEntity.h"
#include "singbox/model/LogLevel.h"

namespace velqor {

// What the logs page shows: the filtered records (newest first), whether the
// user paused the view, and the filters the shown list was made with.
struct LogsOverviewState {
    // Loading until the first list; an error holds a LogFailure.
    AsyncValue<std::vector<LogEntity>> logs = AsyncValue<std::vector<LogEntity>>::loading();
    bool paused = false;
    QString filter;
    // The lowest level shown; none shows every level.
    std::optional<LogLevel> levelFilter;

    friend bool operator==(const LogsOverviewState&, const LogsOverviewState&) = default;

    // "LogsOverviewState(logs: AsyncLoading(), paused: false, filter: , levelFilter: null)".
    QString toString() const;
};

}  // namespace velqor
