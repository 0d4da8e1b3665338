#pragma once

#include <QCoro/QCoroTask>

#include "core/async/Completer.h"

namespace velqor::testing {

// A task that ends when the test completes `gate`.
inline QCoro::Task<void> awaitGate(Completer<void> gate) {
    co_await gate.future();
}

}  // namespace velqor::testing
