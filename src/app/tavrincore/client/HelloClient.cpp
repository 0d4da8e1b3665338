#include "tavrincore/client/HelloClient.h"

#include "hello.grpc.pb.h"
#include "tavrincore/client/GrpcSupport.h"
#include "tavrincore/client/GrpcUnaryCall.h"

namespace velqor {

namespace {

// Reconnect back-off of the greeting channel: gRPC's shortest (it raises
// anything shorter to 100 ms), instead of one second growing to two minutes.
constexpr int kGreetingRetryMs = 100;

std::shared_ptr<grpc::Channel> openGreetingChannel(const QString& target) {
    grpc::ChannelArguments arguments;
    // As for every core channel: proxy settings of the environment are ignored.
    arguments.SetInt(GRPC_ARG_ENABLE_HTTP_PROXY, 0);
    arguments.SetInt(GRPC_ARG_USE_LOCAL_SUBCHANNEL_POOL, 1);
    arguments.SetInt(GRPC_ARG_INITIAL_RECONNECT_BACKOFF_MS, kGreetingRetryMs);
    arguments.SetInt(GRPC_ARG_MAX_RECONNECT_BACKOFF_MS, kGreetingRetryMs);
    return grpc::CreateCustomChannel(target.toStdString(), grpc::InsecureChannelCredentials(),
                                     arguments);
}

}  // namespace

struct HelloClient::Connection {
    std::shared_ptr<grpc::Channel> channel;
    std::unique_ptr<hello::Hello::Stub> stub;
};

HelloClient::HelloClient(const QString& target)
    : target_(target), connection_(std::make_shared<Connection>()) {
    connection_->channel = openGreetingChannel(target);
    connection_->stub = hello::Hello::NewStub(connection_->channel);
}

QCoro::Task<GrpcResult<hello::HelloResponse>> HelloClient::sayHello(
    hello::HelloRequest request) const {
    auto* stub = connection_->stub.get();
    return GrpcUnaryCall<hello::HelloRequest, hello::HelloResponse>::run(
        connection_, std::move(request), [stub](auto* context, auto* req, auto* reply, auto done) {
            stub->async()->SayHello(context, req, reply, std::move(done));
        });
}

QCoro::Task<GrpcResult<hello::HelloResponse>> HelloClient::sayHelloWhenReady(
    hello::HelloRequest request, std::chrono::milliseconds patience) const {
    // A failed attempt a moment ago must not hold the next one back: the
    // channel tries again at once.
    grpc::experimental::ChannelResetConnectionBackoff(connection_->channel.get());
    auto* stub = connection_->stub.get();
    return GrpcUnaryCall<hello::HelloRequest, hello::HelloResponse>::run(
        connection_, std::move(request),
        [stub](auto* context, auto* req, auto* reply, auto done) {
            context->set_wait_for_ready(true);
            stub->async()->SayHello(context, req, reply, std::move(done));
        },
        patience);
}

}  // namespace velqor
