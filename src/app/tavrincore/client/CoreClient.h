#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>
#include <chrono>
#include <memory>

#include "tavrincore/client/CoreInfoStream.h"
#include "tavrincore/client/GrpcResult.h"
#include "tavrincore/client/LogMessageStream.h"
#include "tavrincore/client/OutboundGroupListStream.h"
#include "tvcommon.pb.h"
#include "tvcore.pb.h"

namespace velqor {

// Client of the core's service (tvcore.Core) on its own plaintext channel.
// Every call carries the core's secret as "authorization: Bearer <secret>"
// (set once for the channel); only SelectOutbound carries a deadline. Every result and stream
// record arrives on the UI thread, with unknown enumeration numbers read as 0. Copies share the
// channel; calls and streams in flight keep it open after every copy is gone.
class CoreClient {
  public:
    static constexpr std::chrono::milliseconds selectOutboundDeadline{1000};

    // Connecting is lazy: nothing happens until the first call. `secret` is
    // the one handed to the core's set-up; empty sends no authorization (only
    // for scripted cores in tests).
    explicit CoreClient(const QString& target, const QByteArray& secret = {});

    const QString& target() const { return target_; }

    QCoro::Task<GrpcResult<tvcore::CoreInfoResponse>> start(tvcore::StartRequest request) const;
    QCoro::Task<GrpcResult<tvcore::CoreInfoResponse>> restart(tvcore::StartRequest request) const;
    QCoro::Task<GrpcResult<tvcore::CoreInfoResponse>> stop() const;
    QCoro::Task<GrpcResult<tvcore::CoreInfoResponse>> changeTavrinSettings(
        tvcore::ChangeTavrinSettingsRequest request) const;
    QCoro::Task<GrpcResult<tvcore::ParseResponse>> parse(tvcore::ParseRequest request) const;
    QCoro::Task<GrpcResult<tvcore::WarpGenerationResponse>> generateWarpConfig(
        tvcore::GenerateWarpConfigRequest request) const;
    // With a deadline of `selectOutboundDeadline` (DEADLINE_EXCEEDED after it).
    QCoro::Task<GrpcResult<tvcommon::Response>> selectOutbound(
        tvcore::SelectOutboundRequest request) const;
    QCoro::Task<GrpcResult<tvcommon::Response>> urlTest(tvcore::UrlTestRequest request) const;

    // Server streams; each returned object runs one call until the core ends
    // it, it fails, or the object is cancelled or destroyed.
    std::unique_ptr<CoreInfoStream> coreInfoListener() const;
    std::unique_ptr<LogMessageStream> logListener(tvcore::LogRequest request) const;
    std::unique_ptr<OutboundGroupListStream> mainOutboundsInfo() const;
    std::unique_ptr<OutboundGroupListStream> outboundsInfo() const;

  private:
    struct Connection;
    QString target_;
    std::shared_ptr<Connection> connection_;
};

}  // namespace velqor
