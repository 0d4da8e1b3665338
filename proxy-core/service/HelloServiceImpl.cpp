/*
 * Records each greeting for tests and answers with the name it carries: "Ann" gets "Hello, Ann",
 * and an empty name is accepted.
 */
#include "service/HelloServiceImpl.h"

#include "testing/TestHooks.h"

namespace velqor::proxycore {

grpc::Status HelloServiceImpl::SayHello(grpc::ServerContext*, const hello::HelloRequest* request,
                                        hello::HelloResponse* reply) {
    TestHooks::record("SayHello", *request);
    reply->set_message("Hello, " + request->name());
    return grpc::Status::OK;
}

}  // namespace velqor::proxycore
