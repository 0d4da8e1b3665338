#pragma once

// Bridge-internal: includes the gRPC headers.

#include <grpcpp/support/client_callback.h>

#include <QCoro/QCoroTask>
#include <chrono>
#include <coroutine>
#include <functional>
#include <memory>
#include <optional>

#include "tavrincore/client/EnumSanitizer.h"
#include "tavrincore/client/GrpcResult.h"
#include "tavrincore/client/GrpcSupport.h"

namespace velqor {

// One unary call on the gRPC callback API, awaited on the UI thread. The
// call's context, request and reply live in one heap object that the
// completion callback owns and frees; the outcome is handed to the UI thread
// by a queued call, which then resumes the awaiting coroutine and lets go of
// the channel there.
template <typename Request, typename Reply>
class GrpcUnaryCall {
  public:
    using Invoke = std::function<void(grpc::ClientContext*, const Request*, Reply*,
                                      std::function<void(grpc::Status)>)>;

    // `owner` keeps the stub and its channel alive until the call completes.
    GrpcUnaryCall(std::shared_ptr<void> owner, Request request, Invoke invoke,
                  std::optional<std::chrono::milliseconds> deadline)
        : owner_(std::move(owner)),
          request_(std::move(request)),
          invoke_(std::move(invoke)),
          deadline_(deadline) {}

    bool await_ready() const noexcept { return false; }

    void await_suspend(std::coroutine_handle<> waiter) {
        auto pending = std::make_unique<Pending>();
        pending->owner = std::move(owner_);
        pending->request = std::move(request_);
        if (deadline_) {
            pending->context.set_deadline(std::chrono::system_clock::now() + *deadline_);
        }
        Pending* call = pending.release();
        std::optional<GrpcResult<Reply>>* slot = &outcome_;
        invoke_(&call->context, &call->request, &call->reply,
                [call, slot, waiter](grpc::Status status) {
                    std::unique_ptr<Pending> owned(call);
                    GrpcResult<Reply> outcome = tl::unexpected(GrpcSupport::toError(status));
                    if (status.ok()) {
                        EnumSanitizer::sanitize(owned->reply);
                        outcome = std::move(owned->reply);
                    }
                    // The last reference to a channel must not go on a gRPC
                    // thread: its release joins those very threads.
                    std::shared_ptr<void> owner = std::move(owned->owner);
                    owned.reset();
                    GrpcSupport::postToUi([slot, waiter, outcome = std::move(outcome),
                                           owner = std::move(owner)]() mutable {
                        *slot = std::move(outcome);
                        waiter.resume();
                    });
                });
    }

    GrpcResult<Reply> await_resume() { return std::move(*outcome_); }

    // Starts the call and awaits its outcome.
    static QCoro::Task<GrpcResult<Reply>> run(
        std::shared_ptr<void> owner, Request request, Invoke invoke,
        std::optional<std::chrono::milliseconds> deadline = std::nullopt) {
        co_return co_await GrpcUnaryCall(std::move(owner), std::move(request), std::move(invoke),
                                         deadline);
    }

  private:
    struct Pending {
        std::shared_ptr<void> owner;
        grpc::ClientContext context;
        Request request;
        Reply reply;
    };

    std::shared_ptr<void> owner_;
    Request request_;
    Invoke invoke_;
    std::optional<std::chrono::milliseconds> deadline_;
    std::optional<GrpcResult<Reply>> outcome_;
};

}  // namespace velqor
