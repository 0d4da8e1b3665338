/*
 * Turns cancellation and the end of a core call into at most one run of closing signals, guarded
 * by two flags that are never reset.
 */
#include "tavrincore/client/CoreStream.h"

namespace velqor {

CoreStream::~CoreStream() {
    if (call_ && !closed_) {
        call_->cancel();
    }
}

void CoreStream::cancel() {
    if (cancelled_ || closed_) {
        return;
    }
    cancelled_ = true;
    if (call_) {
        call_->cancel();
    }
}

void CoreStream::attach(std::shared_ptr<CoreStreamCall> call) {
    call_ = std::move(call);
    // A cancel() made before the call was wired had nothing to stop, so it is passed on here.
    if (cancelled_) {
        call_->cancel();
    }
}

void CoreStream::finish(const std::optional<GrpcError>& failure) {
    if (closed_) {
        return;
    }
    closed_ = true;
    call_.reset();
    if (!cancelled_) {
        if (failure) {
            emit error(*failure);
        } else {
            emit end();
        }
    }
    emit closed();
}

}  // namespace velqor
