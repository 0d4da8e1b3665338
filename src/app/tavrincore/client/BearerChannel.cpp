/*
 * Opens gRPC channels whose calls carry a bearer secret. open() gives the channel a factory
 * holding the finished header value; gRPC asks that factory for an interceptor for each call, and
 * the interceptor adds the header just before the initial metadata is sent.
 */
#include "tavrincore/client/BearerChannel.h"

#include <grpcpp/support/client_interceptor.h>

#include <string>
#include <utility>
#include <vector>

#include "tavrincore/client/GrpcSupport.h"

namespace velqor {

namespace {

using grpc::experimental::ClientInterceptorFactoryInterface;
using grpc::experimental::ClientRpcInfo;
using grpc::experimental::InterceptionHookPoints;
using grpc::experimental::Interceptor;
using grpc::experimental::InterceptorBatchMethods;

class BearerInterceptor final : public Interceptor {
  public:
    explicit BearerInterceptor(std::shared_ptr<const std::string> value)
        : value_(std::move(value)) {}

    void Intercept(InterceptorBatchMethods* methods) override {
        if (methods->QueryInterceptionHookPoint(
                InterceptionHookPoints::PRE_SEND_INITIAL_METADATA)) {
            // The metadata is a multimap, so this adds an entry and replaces none already there.
            methods->GetSendInitialMetadata()->emplace(BearerChannel::metadataKey, *value_);
        }
        // Needed at every hook point, not just the one handled above; a call does not go on until
        // its interceptor proceeds.
        methods->Proceed();
    }

  private:
    std::shared_ptr<const std::string> value_;
};

class BearerInterceptorFactory final : public ClientInterceptorFactoryInterface {
  public:
    explicit BearerInterceptorFactory(const QByteArray& secret)
        : value_(std::make_shared<const std::string>("Bearer " + secret.toStdString())) {}

    Interceptor* CreateClientInterceptor(ClientRpcInfo*) override {
        // gRPC takes ownership of the returned interceptor, hence the plain new.
        return new BearerInterceptor(value_);
    }

  private:
    std::shared_ptr<const std::string> value_;
};

}  // namespace

std::shared_ptr<grpc::Channel> BearerChannel::open(const QString& target,
                                                   const QByteArray& secret) {
    if (secret.isEmpty()) {
        return GrpcSupport::openChannel(target);
    }
    // The same transport as GrpcSupport::openChannel: plaintext, no proxy.
    grpc::ChannelArguments arguments;
    // Without this, gRPC would follow an http_proxy setting in the environment.
    arguments.SetInt(GRPC_ARG_ENABLE_HTTP_PROXY, 0);
    std::vector<std::unique_ptr<ClientInterceptorFactoryInterface>> interceptors;
    interceptors.push_back(std::make_unique<BearerInterceptorFactory>(secret));
    return grpc::experimental::CreateCustomChannelWithInterceptors(
        target.toStdString(), grpc::InsecureChannelCredentials(), arguments,
        std::move(interceptors));
}

}  // namespace velqor
