#pragma once

#include <grpcpp/grpcpp.h>

#include <QString>
#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "hello.grpc.pb.h"
#include "tvcore.grpc.pb.h"

namespace velqor::testing {

// An in-process core with scripted answers, on a free loopback port: unary
// calls answer `status` (OK: the scripted reply), streams send their scripted
// items and then end with `streamEnd`, or stay open until cancelled when it
// is unset. SelectOutbound and UrlTest answer, as their message, the time
// left before the call's deadline in milliseconds, or "none".
class ScriptedCore final : public tvcore::Core::Service {
  public:
    // On a free port of 127.0.0.1, kept for as long as it lives.
    ScriptedCore();
    // On `port` of 127.0.0.1: for the one check that needs a port where
    // nothing listened before the core started.
    explicit ScriptedCore(int port);
    ~ScriptedCore() override;

    QString target() const;
    int port() const { return port_; }

    // While false, the greeting fails as from a port where nothing listens
    // (UNAVAILABLE): a core that is not started yet, on a port already held.
    std::atomic<bool> greets{true};
    // While true, SelectOutbound and UrlTest answer only once the call is
    // cancelled or its deadline has passed.
    std::atomic<bool> holdDeadlineCalls{false};

    // Runs `change` while no call reads the scripts.
    template <class F>
    void script(F&& change) {
        std::lock_guard lock(mutex_);
        change();
    }

    // Scripts; set before the call. While calls may be starting, change them
    // inside `script`.
    grpc::Status status = grpc::Status::OK;
    tvcore::CoreInfoResponse coreInfoReply;
    tvcore::WarpGenerationResponse warpReply;
    tvcore::ParseResponse parseReply;
    tvcommon::ResponseCode responseCode = tvcommon::OK;
    std::vector<tvcore::CoreInfoResponse> statusItems;
    std::vector<tvcore::LogMessage> logItems;
    std::vector<tvcore::OutboundGroupList> groupItems;
    std::vector<tvcore::OutboundGroupList> mainGroupItems;
    std::optional<grpc::Status> streamEnd = grpc::Status::OK;

    // Seen by the server.
    std::atomic<int> openedStreams{0};
    std::atomic<int> cancelledStreams{0};
    std::atomic<int> settingsChanges{0};
    std::atomic<int> parseCalls{0};
    tvcore::StartRequest lastStart() const;
    tvcore::StartRequest lastRestart() const;
    tvcore::LogRequest lastLogRequest() const;
    tvcore::GenerateWarpConfigRequest lastWarpRequest() const;
    std::string lastSettingsJson() const;
    // The authorization metadata of the last Stop ("" when it had none).
    std::string stopAuthorization() const;

    grpc::Status Start(grpc::ServerContext*, const tvcore::StartRequest*,
                       tvcore::CoreInfoResponse*) override;
    grpc::Status Restart(grpc::ServerContext*, const tvcore::StartRequest*,
                         tvcore::CoreInfoResponse*) override;
    grpc::Status Stop(grpc::ServerContext*, const tvcommon::Empty*,
                      tvcore::CoreInfoResponse*) override;
    grpc::Status ChangeTavrinSettings(grpc::ServerContext*,
                                      const tvcore::ChangeTavrinSettingsRequest*,
                                      tvcore::CoreInfoResponse*) override;
    grpc::Status GenerateWarpConfig(grpc::ServerContext*, const tvcore::GenerateWarpConfigRequest*,
                                    tvcore::WarpGenerationResponse*) override;
    grpc::Status Parse(grpc::ServerContext*, const tvcore::ParseRequest*,
                       tvcore::ParseResponse*) override;
    grpc::Status SelectOutbound(grpc::ServerContext*, const tvcore::SelectOutboundRequest*,
                                tvcommon::Response*) override;
    grpc::Status UrlTest(grpc::ServerContext*, const tvcore::UrlTestRequest*,
                         tvcommon::Response*) override;
    grpc::Status CoreInfoListener(grpc::ServerContext*, const tvcommon::Empty*,
                                  grpc::ServerWriter<tvcore::CoreInfoResponse>*) override;
    grpc::Status LogListener(grpc::ServerContext*, const tvcore::LogRequest*,
                             grpc::ServerWriter<tvcore::LogMessage>*) override;
    grpc::Status OutboundsInfo(grpc::ServerContext*, const tvcommon::Empty*,
                               grpc::ServerWriter<tvcore::OutboundGroupList>*) override;
    grpc::Status MainOutboundsInfo(grpc::ServerContext*, const tvcommon::Empty*,
                                   grpc::ServerWriter<tvcore::OutboundGroupList>*) override;

  private:
    template <typename Item>
    grpc::Status play(grpc::ServerContext* context, grpc::ServerWriter<Item>* writer,
                      const std::vector<Item>& items);
    grpc::Status deadlineAnswer(grpc::ServerContext* context, tvcommon::Response* reply);

    class Greeter final : public hello::Hello::Service {
      public:
        explicit Greeter(const std::atomic<bool>& greets) : greets_(greets) {}
        grpc::Status SayHello(grpc::ServerContext*, const hello::HelloRequest* request,
                              hello::HelloResponse* reply) override {
            if (!greets_) {
                return grpc::Status(grpc::StatusCode::UNAVAILABLE, "not started");
            }
            reply->set_message("hi " + request->name());
            return grpc::Status::OK;
        }

      private:
        const std::atomic<bool>& greets_;
    };

    Greeter greeter_{greets};
    std::unique_ptr<grpc::Server> server_;
    int port_ = 0;
    mutable std::mutex mutex_;
    tvcore::StartRequest lastStart_;
    tvcore::StartRequest lastRestart_;
    tvcore::LogRequest lastLogRequest_;
    tvcore::GenerateWarpConfigRequest lastWarpRequest_;
    std::string lastSettingsJson_;
    std::string stopAuthorization_;
};

}  // namespace velqor::testing
