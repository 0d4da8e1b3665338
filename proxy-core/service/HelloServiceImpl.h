/*
 * Declares the greeting service on gRPC's synchronous base class; it has no fields, so calls share
 * no state here.
 */
#pragma once

#include "hello.grpc.pb.h"

namespace velqor::proxycore {

// hello.Hello: answers every greeting.
class HelloServiceImpl final : public hello::Hello::Service {
  public:
    grpc::Status SayHello(grpc::ServerContext*, const hello::HelloRequest* request,
                          hello::HelloResponse* reply) override;
};

}  // namespace velqor::proxycore
