#pragma once

#include <functional>

namespace velqor::testing {

// Runs the event loop until `done` holds or `timeoutMs` passes; returns `done()`.
bool processEventsUntil(const std::function<bool()>& done, int timeoutMs = 5000);

// Runs the event loop for `ms` milliseconds. Only for a test that must let
// time pass (an animation, a real timer); to see that something did not
// happen, drain the loop instead.
void processEventsFor(int ms);

// Runs the event loop until everything posted to it so far has been handled,
// and what that posted in turn, `rounds` deep: a marker queued behind the
// pending events marks the end of each round. Work of other threads that has
// not reached the loop yet is not waited for.
void drainEvents(int rounds = 3);

}  // namespace velqor::testing
