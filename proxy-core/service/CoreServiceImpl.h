#pragma once

#include <chrono>

#include "engine/CoreEngine.h"
#include "service/CallAuthorizer.h"
#include "tvcore.grpc.pb.h"

namespace velqor::proxycore {

// tvcore.Core on the synchronous server API. A call without the set-up
// secret is refused with UNAUTHENTICATED before anything is done; every other
// call is recorded (test hook) and answered by the engine; a stream handler
// sleeps on its feed until there is something to send or the engine closes,
// and notices a client's cancel at the latest after `cancelCheckInterval`.
class CoreServiceImpl final : public tvcore::Core::Service {
  public:
    CoreServiceImpl(CoreEngine& engine, const CallAuthorizer& authorizer)
        : engine_(engine), authorizer_(authorizer) {}

    grpc::Status Start(grpc::ServerContext* context, const tvcore::StartRequest* request,
                       tvcore::CoreInfoResponse* reply) override;
    grpc::Status Restart(grpc::ServerContext* context, const tvcore::StartRequest* request,
                         tvcore::CoreInfoResponse* reply) override;
    grpc::Status Stop(grpc::ServerContext* context, const tvcommon::Empty* request,
                      tvcore::CoreInfoResponse* reply) override;
    grpc::Status ChangeTavrinSettings(grpc::ServerContext* context,
                                      const tvcore::ChangeTavrinSettingsRequest* request,
                                      tvcore::CoreInfoResponse* reply) override;
    grpc::Status Parse(grpc::ServerContext* context, const tvcore::ParseRequest* request,
                       tvcore::ParseResponse* reply) override;
    grpc::Status GenerateWarpConfig(grpc::ServerContext* context,
                                    const tvcore::GenerateWarpConfigRequest* request,
                                    tvcore::WarpGenerationResponse* reply) override;
    grpc::Status SelectOutbound(grpc::ServerContext* context,
                                const tvcore::SelectOutboundRequest* request,
                                tvcommon::Response* reply) override;
    grpc::Status UrlTest(grpc::ServerContext* context, const tvcore::UrlTestRequest* request,
                         tvcommon::Response* reply) override;
    grpc::Status CoreInfoListener(grpc::ServerContext* context, const tvcommon::Empty* request,
                                  grpc::ServerWriter<tvcore::CoreInfoResponse>* writer) override;
    grpc::Status LogListener(grpc::ServerContext* context, const tvcore::LogRequest* request,
                             grpc::ServerWriter<tvcore::LogMessage>* writer) override;
    grpc::Status MainOutboundsInfo(grpc::ServerContext* context, const tvcommon::Empty* request,
                                   grpc::ServerWriter<tvcore::OutboundGroupList>* writer) override;
    grpc::Status OutboundsInfo(grpc::ServerContext* context, const tvcommon::Empty* request,
                               grpc::ServerWriter<tvcore::OutboundGroupList>* writer) override;

    // How long an idle stream handler sleeps before it looks whether its
    // call was cancelled (the synchronous API tells no one): short enough to
    // free the thread soon, long enough to cost nothing while idle.
    static constexpr std::chrono::milliseconds cancelCheckInterval{2000};

  private:
    CoreEngine& engine_;
    const CallAuthorizer& authorizer_;
};

}  // namespace velqor::proxycore
