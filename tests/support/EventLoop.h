#pragma once

#include <functional>

namespace velqor::testing {

// Runs the event loop until `done` holds or `timeoutMs` passes; returns `done()`.
bool processEventsUntil(const std::function<bool()>& done, int timeoutMs = 5000);

// Runs the event loop for `ms` milliseconds.
void processEventsFor(int ms);

}  // namespace velqor::testing
