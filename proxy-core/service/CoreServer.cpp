/*
 * Runs the gRPC server around the engine. start builds the server with both services and shutdown
 * takes it down; server_ is set only while there is one, and both go by it.
 */
#include "service/CoreServer.h"

namespace velqor::proxycore {

CoreServer::CoreServer(CoreDirectories directories, bool debug, std::string secret)
    : engine_(std::move(directories), debug), core_(engine_, authorizer_) {
    // Set before start can open the port, so the first call already meets it.
    authorizer_.setSecret(std::move(secret));
}

CoreServer::~CoreServer() {
    shutdown();
}

std::string CoreServer::start(const std::string& address) {
    if (server_) {
        return "core is already serving on " + address_;
    }
    int selected = 0;
    grpc::ServerBuilder builder;
    // gRPC binds with SO_REUSEPORT by default, which would let two cores
    // share the port silently; the port must be this core's alone.
    builder.AddChannelArgument(GRPC_ARG_ALLOW_REUSEPORT, 0);
    builder.AddListeningPort(address, grpc::InsecureServerCredentials(), &selected);
    builder.RegisterService(&hello_);
    builder.RegisterService(&core_);
    server_ = builder.BuildAndStart();
    // `selected` receives the port really bound and stays 0 when binding failed.
    if (!server_ || selected == 0) {
        if (server_) {
            server_->Shutdown();
            server_->Wait();
            server_.reset();
        }
        return "failed to listen on " + address;
    }
    port_ = selected;
    const auto colon = address.rfind(':');
    address_ = address.substr(0, colon) + ":" + std::to_string(selected);
    return {};
}

void CoreServer::shutdown(std::chrono::milliseconds deadline) {
    // Runs on each call, server or not, so again when the destructor follows an explicit shutdown.
    engine_.close();
    if (server_) {
        // Calls still running at the deadline are cancelled; Wait then returns once the server has
        // finished, before it is destroyed.
        server_->Shutdown(std::chrono::system_clock::now() + deadline);
        server_->Wait();
        server_.reset();
    }
}

}  // namespace velqor::proxycore
