#pragma once

#include <functional>

namespace velqor::platform {

// The requests to end the process that come from outside it: on Linux
// SIGTERM (a desktop log-out, `kill`), SIGINT (Ctrl+C in a terminal) and
// SIGHUP (the terminal went away). The first request runs the handler on
// the event loop, so that the application can close down in order; a second
// one, while that runs, ends the process at once.
class TerminationSignals {
  public:
    using Handler = std::function<void()>;

    virtual ~TerminationSignals() = default;

    // Runs `handler` on the first request from now on; an empty handler
    // gives the request back to the default (the event loop ends).
    virtual void setHandler(Handler handler) = 0;
};

}  // namespace velqor::platform
