#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <chrono>
#include <memory>

#include "hello.pb.h"
#include "tavrincore/client/GrpcResult.h"

namespace velqor {

// Client of the core's greeting service (hello.Hello) on its own plaintext
// channel. Copies share the channel; a call in flight keeps it open even when
// every copy is gone.
//
// The channel is made for greeting a core that may only just have started:
// it has a connection of its own (never one shared with another channel, which
// may be waiting out a back-off from an earlier failure), and after a failed
// attempt it tries to connect again after 100 ms rather than gRPC's usual
// second; sayHelloWhenReady() makes it try at once.
class HelloClient {
  public:
    // Connecting is lazy: nothing happens until the first call.
    explicit HelloClient(const QString& target);

    const QString& target() const { return target_; }

    // SayHello. Fails at once when nothing answers on the target. The result
    // is delivered on the UI thread.
    QCoro::Task<GrpcResult<hello::HelloResponse>> sayHello(hello::HelloRequest request) const;

    // SayHello for a core that has just been started: the channel connects
    // again at once, whatever its back-off, and the call waits for the
    // connection, at most `patience` (the call's deadline).
    QCoro::Task<GrpcResult<hello::HelloResponse>> sayHelloWhenReady(
        hello::HelloRequest request, std::chrono::milliseconds patience) const;

  private:
    struct Connection;
    QString target_;
    std::shared_ptr<Connection> connection_;
};

}  // namespace velqor
