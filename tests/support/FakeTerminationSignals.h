#pragma once

#include "platform/process/TerminationSignals.h"

namespace velqor::testing {

// Termination signals a test sends by request(): the handler runs, or
// `unhandled` counts the request.
class FakeTerminationSignals : public platform::TerminationSignals {
  public:
    void setHandler(Handler next) override { handler = std::move(next); }

    void request() {
        if (handler) {
            handler();
        } else {
            ++unhandled;
        }
    }

    Handler handler;
    int unhandled = 0;
};

}  // namespace velqor::testing
