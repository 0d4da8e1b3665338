#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <functional>
#include <tl/expected.hpp>
#include <vector>

#include "core/error/AnyError.h"
#include "tavrincore/CoreLogMessage.h"
#include "tavrincore/LogSubscription.h"

namespace velqor {

// The core's in-memory log, as the core service facade offers it.
class CoreLogSource {
  public:
    struct Listener {
        // The whole buffer (at most 300 records, oldest first), at every change.
        std::function<void(const std::vector<CoreLogMessage>& records)> onLogs;
        // An error of the stream; the stream may go on afterwards.
        std::function<void(const AnyError& error, const QString& stackTrace)> onError;
        // The stream ended (at once when the core is not set up).
        std::function<void()> onDone;
    };

    virtual ~CoreLogSource() = default;

    // Delivers on the UI thread until the subscription is cancelled or the
    // stream ends. No callback runs before this call returns.
    virtual LogSubscription watchLogs(Listener listener) = 0;
    // Empties the core's buffer without emitting it.
    virtual QCoro::Task<tl::expected<void, AnyError>> clearLogs() = 0;
};

}  // namespace velqor
