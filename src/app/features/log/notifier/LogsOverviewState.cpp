/*
 * Writes the page's state as one line, filling the places in a single pass, so a "%1" in the
 * filter stays as typed.
 */
#include "features/log/notifier/LogsOverviewState.h"

namespace velqor {

QString LogsOverviewState::toString() const {
    return QStringLiteral("LogsOverviewState(logs: %1, paused: %2, filter: %3, levelFilter: %4)")
        .arg(logs.toString(), paused ? QStringLiteral("true") : QStringLiteral("false"), filter,
             levelFilter ? logLevelToString(*levelFilter) : QStringLiteral("null"));
}

}  // namespace velqor
