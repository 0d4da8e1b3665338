#pragma once

#include <QCoro/QCoroTask>
#include <functional>
#include <tl/expected.hpp>
#include <vector>

#include "features/log/model/LogEntity.h"
#include "features/log/model/LogFailure.h"
#include "tavrincore/LogSubscription.h"

namespace velqor {

// The log files and the core's live log.
class LogRepository {
  public:
    // Either the core's current log (oldest first) or a failure in its place.
    using LogsEvent = tl::expected<std::vector<LogEntity>, LogFailure>;

    struct Listener {
        std::function<void(const LogsEvent& event)> onEvent;
        std::function<void()> onDone;
    };

    virtual ~LogRepository() = default;

    // Makes the working directory when missing and empties box.log, then
    // app.log (creating them when absent).
    virtual QCoro::Task<tl::expected<void, LogFailure>> init() = 0;
    // The core's log, one event per change; errors arrive as failure events and
    // do not end the stream. Ends at once when the core is not set up.
    virtual LogSubscription watchLogs(Listener listener) = 0;
    // Empties the core's in-memory log; the log files are left as they are.
    virtual QCoro::Task<tl::expected<void, LogFailure>> clearLogs() = 0;
};

}  // namespace velqor
