#pragma once

#include <QObject>
#include <memory>

#include "core/error/GrpcError.h"
#include "tavrincore/client/CoreStreamCall.h"

namespace velqor {

// One server-streaming core call as seen on the UI thread. The typed
// subclasses add the `item` signal. Signals, in order: any number of items,
// then `end` (the core ended the call) or `error` (it failed), then `closed`.
// After `cancel()` no further item, end or error is emitted, only `closed`
// once the call has really finished. Destroying the object cancels the call.
class CoreStream : public QObject {
    Q_OBJECT

  public:
    ~CoreStream() override;

    // Asks the core to stop sending; `closed` follows when the call is done.
    void cancel();

    bool isCancelled() const { return cancelled_; }
    bool isClosed() const { return closed_; }

    // Bridge side: wires the running call, then reports its end. Called on
    // the UI thread only.
    void attach(std::shared_ptr<CoreStreamCall> call);
    void finish(const std::optional<GrpcError>& failure);

  signals:
    void end();
    void error(const velqor::GrpcError& error);
    void closed();

  protected:
    explicit CoreStream(QObject* parent = nullptr) : QObject(parent) {}
    // True when an arriving item may still be emitted.
    bool accepting() const { return !cancelled_ && !closed_; }

  private:
    std::shared_ptr<CoreStreamCall> call_;
    bool cancelled_ = false;
    bool closed_ = false;
};

}  // namespace velqor
