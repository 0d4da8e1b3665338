#pragma once

// Bridge-internal: includes the gRPC headers.

#include <grpcpp/grpcpp.h>

#include <QByteArray>
#include <QString>
#include <memory>

namespace velqor {

// A plaintext HTTP/2 channel to "host:port" whose every call carries the
// metadata "authorization: Bearer <secret>", set once here for the whole
// channel rather than at each call. The core was handed the same secret at
// set-up and refuses its service's calls without it; a core that ignores the
// header answers as before. An empty secret adds nothing.
struct BearerChannel {
    static constexpr auto metadataKey = "authorization";

    static std::shared_ptr<grpc::Channel> open(const QString& target, const QByteArray& secret);
};

}  // namespace velqor
