#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <memory>

#include "hello.pb.h"
#include "tavrincore/client/GrpcResult.h"

namespace velqor {

// Client of the core's greeting service (hello.Hello) on its own plaintext
// channel. Copies share the channel; a call in flight keeps it open even when
// every copy is gone.
class HelloClient {
  public:
    // Connecting is lazy: nothing happens until the first call.
    explicit HelloClient(const QString& target);

    const QString& target() const { return target_; }

    // SayHello. The result is delivered on the UI thread.
    QCoro::Task<GrpcResult<hello::HelloResponse>> sayHello(hello::HelloRequest request) const;

  private:
    struct Connection;
    QString target_;
    std::shared_ptr<Connection> connection_;
};

}  // namespace velqor
