#pragma once

#include <grpcpp/grpcpp.h>

#include <chrono>
#include <memory>
#include <string>

#include "engine/CoreDirectories.h"
#include "engine/CoreEngine.h"
#include "service/CallAuthorizer.h"
#include "service/CoreServiceImpl.h"
#include "service/HelloServiceImpl.h"

namespace velqor::proxycore {

// The core's gRPC server: hello.Hello and tvcore.Core over
// plaintext HTTP/2 on one address. hello.Hello answers anyone (it carries
// nothing and is how a running core is found); tvcore.Core only calls that
// carry `secret`. Destroying it shuts it down.
class CoreServer {
  public:
    static constexpr std::chrono::milliseconds shutdownDeadline{2000};

    CoreServer(CoreDirectories directories, bool debug, std::string secret);
    ~CoreServer();
    CoreServer(const CoreServer&) = delete;
    CoreServer& operator=(const CoreServer&) = delete;

    // Binds `address` ("host:port"; port 0 picks a free one) and serves.
    // Returns "" once the server accepts, else the error text.
    std::string start(const std::string& address);

    // Ends the open streams, then stops; calls still running after
    // `deadline` are cancelled.
    void shutdown(std::chrono::milliseconds deadline = shutdownDeadline);

    const std::string& address() const { return address_; }
    int port() const { return port_; }
    CoreEngine& engine() { return engine_; }
    CallAuthorizer& authorizer() { return authorizer_; }

  private:
    CoreEngine engine_;
    CallAuthorizer authorizer_;
    HelloServiceImpl hello_;
    CoreServiceImpl core_;
    std::unique_ptr<grpc::Server> server_;
    std::string address_;
    int port_ = 0;
};

}  // namespace velqor::proxycore
