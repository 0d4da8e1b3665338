#pragma once

namespace velqor {

// The running call behind a core stream, as the stream object sees it: it can
// only be asked to cancel. Implemented by the bridge next to its gRPC code.
class CoreStreamCall {
  public:
    virtual ~CoreStreamCall() = default;
    // Thread-safe; does nothing once the call has finished.
    virtual void cancel() = 0;
};

}  // namespace velqor
