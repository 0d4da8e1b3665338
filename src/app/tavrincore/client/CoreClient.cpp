/*
 * Offers the core's RPCs as awaitable calls and as stream objects. The public methods only choose
 * a generated stub method and supply its request; unary() and stream() adapt that choice to
 * GrpcUnaryCall and GrpcStreamReader. The channel and stub live in one shared connection, which is
 * passed along as the owner of each call.
 */
#include "tavrincore/client/CoreClient.h"

#include "tavrincore/client/BearerChannel.h"
#include "tavrincore/client/GrpcStreamReader.h"
#include "tavrincore/client/GrpcSupport.h"
#include "tavrincore/client/GrpcUnaryCall.h"
#include "tvcore.grpc.pb.h"

namespace velqor {

// Kept behind a shared pointer because the call lambdas capture the stub as a raw pointer: whoever
// holds the connection as owner keeps that pointer valid, even past the client's own life.
struct CoreClient::Connection {
    std::shared_ptr<grpc::Channel> channel;
    std::unique_ptr<tvcore::Core::Stub> stub;
};

namespace {

// The stub's member function async() hides its nested class of that name.
typedef class tvcore::Core::Stub::async Async;

// The generated async methods are overloaded; this type selects the form that takes a completion
// function, and lets the compiler deduce the request and reply types from the method name.
template <typename Request, typename Reply>
using UnaryMethod = void (Async::*)(grpc::ClientContext*, const Request*, Reply*,
                                    std::function<void(grpc::Status)>);

// The counterpart for server streams, where a read reactor receives the items in place of a single
// reply.
template <typename Request, typename Item>
using StreamMethod = void (Async::*)(grpc::ClientContext*, const Request*,
                                     grpc::ClientReadReactor<Item>*);

// The default deadline is empty, meaning that no limit is passed on; a caller that wants one
// supplies it as the last argument.
template <typename Request, typename Reply>
QCoro::Task<GrpcResult<Reply>> unary(const std::shared_ptr<void>& owner, tvcore::Core::Stub* stub,
                                     UnaryMethod<Request, Reply> method, Request request,
                                     std::optional<std::chrono::milliseconds> deadline = {}) {
    return GrpcUnaryCall<Request, Reply>::run(
        owner, std::move(request),
        [stub, method](grpc::ClientContext* context, const Request* req, Reply* reply,
                       std::function<void(grpc::Status)> done) {
            (stub->async()->*method)(context, req, reply, std::move(done));
        },
        deadline);
}

// Stream comes first among the template parameters because it appears only in the return type and
// must be named by the caller; the other two are deduced.
template <typename Stream, typename Request, typename Item>
std::unique_ptr<Stream> stream(const std::shared_ptr<void>& owner, tvcore::Core::Stub* stub,
                               StreamMethod<Request, Item> method, Request request) {
    // Created before the reader starts, since the reader is given a raw pointer to it. Ownership
    // goes to the caller with the return.
    auto result = std::make_unique<Stream>();
    GrpcStreamReader<Request, Item, Stream>::start(
        owner, std::move(request),
        [stub, method](grpc::ClientContext* context, const Request* req,
                       grpc::ClientReadReactor<Item>* reactor) {
            (stub->async()->*method)(context, req, reactor);
        },
        result.get());
    return result;
}

}  // namespace

CoreClient::CoreClient(const QString& target, const QByteArray& secret)
    : target_(target), connection_(std::make_shared<Connection>()) {
    // The channel has to be opened first, as the stub is made on top of it.
    connection_->channel = BearerChannel::open(target, secret);
    connection_->stub = tvcore::Core::NewStub(connection_->channel);
}

QCoro::Task<GrpcResult<tvcore::CoreInfoResponse>> CoreClient::start(
    tvcore::StartRequest request) const {
    return unary(connection_, connection_->stub.get(), &Async::Start, std::move(request));
}

QCoro::Task<GrpcResult<tvcore::CoreInfoResponse>> CoreClient::restart(
    tvcore::StartRequest request) const {
    return unary(connection_, connection_->stub.get(), &Async::Restart, std::move(request));
}

QCoro::Task<GrpcResult<tvcore::CoreInfoResponse>> CoreClient::stop() const {
    // An RPC always takes a request message, so a call without arguments sends an empty one.
    return unary(connection_, connection_->stub.get(), &Async::Stop, tvcommon::Empty{});
}

QCoro::Task<GrpcResult<tvcore::CoreInfoResponse>> CoreClient::changeTavrinSettings(
    tvcore::ChangeTavrinSettingsRequest request) const {
    return unary(connection_, connection_->stub.get(), &Async::ChangeTavrinSettings,
                 std::move(request));
}

QCoro::Task<GrpcResult<tvcore::ParseResponse>> CoreClient::parse(
    tvcore::ParseRequest request) const {
    return unary(connection_, connection_->stub.get(), &Async::Parse, std::move(request));
}

QCoro::Task<GrpcResult<tvcore::WarpGenerationResponse>> CoreClient::generateWarpConfig(
    tvcore::GenerateWarpConfigRequest request) const {
    return unary(connection_, connection_->stub.get(), &Async::GenerateWarpConfig,
                 std::move(request));
}

QCoro::Task<GrpcResult<tvcommon::Response>> CoreClient::selectOutbound(
    tvcore::SelectOutboundRequest request) const {
    // The only unary call here that sets a deadline.
    return unary(connection_, connection_->stub.get(), &Async::SelectOutbound, std::move(request),
                 std::optional(selectOutboundDeadline));
}

QCoro::Task<GrpcResult<tvcommon::Response>> CoreClient::urlTest(
    tvcore::UrlTestRequest request) const {
    return unary(connection_, connection_->stub.get(), &Async::UrlTest, std::move(request));
}

std::unique_ptr<CoreInfoStream> CoreClient::coreInfoListener() const {
    return stream<CoreInfoStream>(connection_, connection_->stub.get(), &Async::CoreInfoListener,
                                  tvcommon::Empty{});
}

std::unique_ptr<LogMessageStream> CoreClient::logListener(tvcore::LogRequest request) const {
    return stream<LogMessageStream>(connection_, connection_->stub.get(), &Async::LogListener,
                                    std::move(request));
}

std::unique_ptr<OutboundGroupListStream> CoreClient::mainOutboundsInfo() const {
    // mainOutboundsInfo() and outboundsInfo() share request and stream types, so the method
    // pointer alone tells them apart and a mix-up would still compile.
    return stream<OutboundGroupListStream>(connection_, connection_->stub.get(),
                                           &Async::MainOutboundsInfo, tvcommon::Empty{});
}

std::unique_ptr<OutboundGroupListStream> CoreClient::outboundsInfo() const {
    return stream<OutboundGroupListStream>(connection_, connection_->stub.get(),
                                           &Async::OutboundsInfo, tvcommon::Empty{});
}

}  // namespace velqor
