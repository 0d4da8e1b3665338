#pragma once

// Bridge-internal: includes the gRPC headers. Only the client sources of this
// directory include it.

#include <grpcpp/grpcpp.h>

#include <QCoreApplication>
#include <QMetaObject>
#include <QString>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

#include "core/error/GrpcError.h"

namespace velqor {

struct GrpcSupport {
    // A plaintext HTTP/2 channel to "host:port". Proxy settings of the
    // environment are ignored: the core is on this machine, and a proxy
    // pointing at the core's own port must not carry the calls that start it.
    static std::shared_ptr<grpc::Channel> openChannel(const QString& target);

    static GrpcError toError(const grpc::Status& status);

    // Runs `work` on the UI thread, later, through the application object.
    // From any thread. The work may hold the last reference to a channel, and
    // releasing that on a gRPC thread joins the thread itself (gRPC then frees
    // the completion queue that thread still polls). So the work and what it
    // holds are destroyed on the UI thread, right after it ran: the posted
    // call is shared with the posting thread, which may let go of it last.
    // When the application is already gone the work is neither run nor
    // destroyed.
    template <typename Work>
    static void postToUi(Work&& work) {
        using Held = std::decay_t<Work>;
        if (auto* app = QCoreApplication::instance()) {
            QMetaObject::invokeMethod(
                app,
                [held = std::optional<Held>(std::forward<Work>(work))]() mutable {
                    Held run = std::move(*held);
                    held.reset();
                    run();
                },
                Qt::QueuedConnection);
        } else {
            (void)new Held(std::forward<Work>(work));
        }
    }
};

}  // namespace velqor
