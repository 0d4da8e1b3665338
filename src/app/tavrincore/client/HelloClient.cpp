#include "tavrincore/client/HelloClient.h"

#include "hello.grpc.pb.h"
#include "tavrincore/client/GrpcSupport.h"
#include "tavrincore/client/GrpcUnaryCall.h"

namespace velqor {

struct HelloClient::Connection {
    std::shared_ptr<grpc::Channel> channel;
    std::unique_ptr<hello::Hello::Stub> stub;
};

HelloClient::HelloClient(const QString& target)
    : target_(target), connection_(std::make_shared<Connection>()) {
    connection_->channel = GrpcSupport::openChannel(target);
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

}  // namespace velqor
