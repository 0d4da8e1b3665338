/*
 * Answers a greeting call: records the request through TestHooks, then replies "Hello, " plus the
 * name as sent, with status OK.
 */
#include "HelloServiceImpl.h"

#include "TestHooks.h"

namespace velqor::standin {

grpc::Status HelloServiceImpl::SayHello(grpc::ServerContext*, const hello::HelloRequest* request,
                                        hello::HelloResponse* reply) {
    TestHooks::record("SayHello", *request);
    reply->set_message("Hello, " + request->name());
    return grpc::Status::OK;
}

}  // namespace velqor::standin
