#include "tavrincore/client/HelloClient.h"

#include "hello.grpc.pb.h"
#include "tavrincore/client/GrpcSupport.h"
#include "tavrincore/client/GrpcUnaryCall.h"

namespace velqor {

namespace {

// Reconnect back-off of the greeting channel: the first attempt again after
// 10 ms, never more than 100 ms apart.
constexpr int kGreetingFirstRetryMs = 10;
constexpr int kGreetingLongestRetryMs = 100;

std::shared_ptr<grpc::Channel> openGreetingChannel(const QString& target) {
    grpc::ChannelArguments arguments;
    // As for every core channel: proxy settings of the environment are ignored.
    arguments.SetInt(GRPC_ARG_ENABLE_HTTP_PROXY, 0);
    arguments.SetInt(GRPC_ARG_USE_LOCAL_SUBCHANNEL_POOL, 1);
    arguments.SetInt(GRPC_ARG_INITIAL_RECONNECT_BACKOFF_MS, kGreetingFirstRetryMs);
    arguments.SetInt(GRPC_ARG_MIN_RECONNECT_BACKOFF_MS, kGreetingFirstRetryMs);
    arguments.SetInt(GRPC_ARG_MAX_RECONNECT_BACKOFF_MS, kGreetingLongestRetryMs);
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
