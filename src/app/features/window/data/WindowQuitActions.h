#pragma once

#include <QCoro/QCoroTask>
#include <functional>

namespace velqor {

// What the quit sequence stops before the window goes: the connection and the
// tunnel helper. Each is a deferred operation; empty means nothing to stop.
struct WindowQuitActions {
    std::function<QCoro::Task<void>()> abortConnection;
    std::function<QCoro::Task<void>()> shutdownHelper;
};

}  // namespace velqor
