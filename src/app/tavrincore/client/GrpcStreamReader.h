#pragma once

// Bridge-internal: includes the gRPC headers.

#include <grpcpp/support/client_callback.h>

#include <QPointer>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "tavrincore/client/CoreStreamCall.h"
#include "tavrincore/client/EnumSanitizer.h"
#include "tavrincore/client/GrpcSupport.h"

namespace velqor {

// The read reactor of one server-streaming call. It owns the call's context
// and request, hands every record and the final status to its stream object on
// the UI thread by queued calls, and deletes itself only in OnDone. A stream
// object that is gone by then simply receives nothing.
template <typename Request, typename Item, typename Stream>
class GrpcStreamReader final : public grpc::ClientReadReactor<Item> {
  public:
    using Invoke =
        std::function<void(grpc::ClientContext*, const Request*, grpc::ClientReadReactor<Item>*)>;

    // Starts the call for `stream` (UI thread). The stream keeps only a
    // cancel handle; `owner` keeps the stub and its channel alive.
    static void start(std::shared_ptr<void> owner, Request request, const Invoke& invoke,
                      Stream* stream) {
        auto* reader = new GrpcStreamReader(std::move(owner), std::move(request), stream);
        stream->attach(reader->handle_);
        invoke(&reader->context_, &reader->request_, reader);
        reader->StartRead(&reader->item_);
        reader->StartCall();
    }

    void OnReadDone(bool ok) override {
        if (!ok) {
            return;  // OnDone follows with the status
        }
        Item received = std::move(item_);
        item_.Clear();
        EnumSanitizer::sanitize(received);
        GrpcSupport::postToUi([target = target_, received = std::move(received)] {
            if (Stream* stream = target.data()) {
                stream->deliver(received);
            }
        });
        this->StartRead(&item_);
    }

    void OnDone(const grpc::Status& status) override {
        handle_->detach();
        std::optional<GrpcError> failure;
        if (!status.ok()) {
            failure = GrpcSupport::toError(status);
        }
        // The call's context goes first; only then may the UI thread let the
        // channel go (releasing its last reference joins the gRPC threads,
        // this one included), so the context never outlives its channel.
        QPointer<Stream> target = target_;
        std::shared_ptr<void> owner = std::move(owner_);
        delete this;
        GrpcSupport::postToUi([target, failure, owner = std::move(owner)] {
            if (Stream* stream = target.data()) {
                stream->finish(failure);
            }
        });
    }

  private:
    // Shared with the stream object: cancels while the call runs, and does
    // nothing once OnDone has begun (the context is about to go away).
    class Handle final : public CoreStreamCall {
      public:
        explicit Handle(grpc::ClientContext* context) : context_(context) {}
        void cancel() override {
            std::lock_guard lock(mutex_);
            if (context_) {
                context_->TryCancel();
            }
        }
        void detach() {
            std::lock_guard lock(mutex_);
            context_ = nullptr;
        }

      private:
        std::mutex mutex_;
        grpc::ClientContext* context_;
    };

    GrpcStreamReader(std::shared_ptr<void> owner, Request request, Stream* stream)
        : owner_(std::move(owner)),
          request_(std::move(request)),
          target_(stream),
          handle_(std::make_shared<Handle>(&context_)) {}

    std::shared_ptr<void> owner_;
    grpc::ClientContext context_;
    Request request_;
    Item item_;
    QPointer<Stream> target_;
    std::shared_ptr<Handle> handle_;
};

}  // namespace velqor
