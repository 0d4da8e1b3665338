/*
 * Turns each tvcore.Core call into an engine call. The single-reply handlers give a lambda to
 * `answered`, which checks the caller, records the request and turns exceptions into a status. The
 * stream handlers check and record for themselves, take a feed from the engine and leave the
 * sending to `pump`. A stream holds its server thread for as long as `pump` runs, so that loop
 * must notice a cancel, a failed write and a closed feed.
 */
#include "service/CoreServiceImpl.h"

#include "testing/TestHooks.h"

namespace velqor::proxycore {

namespace {

// Authorises the call, records it for tests and runs `work`. Bad input
// never takes the core down: anything thrown becomes INTERNAL.
template <typename Work>
grpc::Status answered(const CallAuthorizer& authorizer, const grpc::ServerContext& context,
                      const char* call, const google::protobuf::Message& request, Work&& work) {
    // A refused call returns here, so it leaves no test record and the client gets the
    // authorizer's status unchanged.
    if (auto refused = authorizer.check(context); !refused.ok()) {
        return refused;
    }
    // Recording is inside the try as well: if the hook throws, `work` is not run and the call ends
    // as INTERNAL, just as when the engine throws.
    try {
        TestHooks::record(call, request);
        work();
        return grpc::Status::OK;
    } catch (const std::exception& e) {
        return grpc::Status(grpc::StatusCode::INTERNAL, e.what());
    } catch (...) {
        return grpc::Status(grpc::StatusCode::INTERNAL, "unexpected failure");
    }
}

// Sends what `feed` yields until the client cancels, the feed closes or a write fails. All three
// end in OK, so the status does not tell them apart.
template <typename Item>
grpc::Status pump(grpc::ServerContext* context, grpc::ServerWriter<Item>* writer,
                  const std::shared_ptr<Feed<Item>>& feed) {
    while (!context->IsCancelled()) {
        // An empty result means that nothing came within the interval; the loop then goes round
        // only to look at IsCancelled again. Without the time limit an idle stream would never see
        // its client leave.
        auto item = feed->next(CoreServiceImpl::cancelCheckInterval);
        // Looked at before the item is used, so an item that arrives together with the close is
        // not sent.
        if (feed->closed()) {
            break;
        }
        // A false Write means the stream is broken and no later write can succeed, so waiting for
        // more items would only hold the thread.
        if (item && !writer->Write(*item)) {
            break;
        }
    }
    return grpc::Status::OK;
}

}  // namespace

grpc::Status CoreServiceImpl::Start(grpc::ServerContext* context,
                                    const tvcore::StartRequest* request,
                                    tvcore::CoreInfoResponse* reply) {
    // The engine's answer is assigned only if `start` returns; if it throws, the client gets
    // INTERNAL with the exception's text instead of a reply.
    return answered(authorizer_, *context, "Start", *request,
                    [&] { *reply = engine_.start(*request); });
}

grpc::Status CoreServiceImpl::Restart(grpc::ServerContext* context,
                                      const tvcore::StartRequest* request,
                                      tvcore::CoreInfoResponse* reply) {
    return answered(authorizer_, *context, "Restart", *request,
                    [&] { *reply = engine_.restart(*request); });
}

grpc::Status CoreServiceImpl::Stop(grpc::ServerContext* context, const tvcommon::Empty* request,
                                   tvcore::CoreInfoResponse* reply) {
    // Only the engine is told to stop; nothing here touches the gRPC server.
    return answered(authorizer_, *context, "Stop", *request, [&] { *reply = engine_.stop(); });
}

grpc::Status CoreServiceImpl::ChangeTavrinSettings(
    grpc::ServerContext* context, const tvcore::ChangeTavrinSettingsRequest* request,
    tvcore::CoreInfoResponse* reply) {
    return answered(authorizer_, *context, "ChangeTavrinSettings", *request,
                    [&] { *reply = engine_.changeSettings(request->tavrinsettingsjson()); });
}

grpc::Status CoreServiceImpl::Parse(grpc::ServerContext* context,
                                    const tvcore::ParseRequest* request,
                                    tvcore::ParseResponse* reply) {
    return answered(authorizer_, *context, "Parse", *request,
                    [&] { *reply = engine_.parse(*request); });
}

grpc::Status CoreServiceImpl::GenerateWarpConfig(grpc::ServerContext* context,
                                                 const tvcore::GenerateWarpConfigRequest* request,
                                                 tvcore::WarpGenerationResponse* reply) {
    return answered(authorizer_, *context, "GenerateWarpConfig", *request,
                    [&] { *reply = engine_.generateWarp(*request); });
}

grpc::Status CoreServiceImpl::SelectOutbound(grpc::ServerContext* context,
                                             const tvcore::SelectOutboundRequest* request,
                                             tvcommon::Response* reply) {
    // Neither tag is checked here, so an empty one reaches the engine as it is.
    return answered(authorizer_, *context, "SelectOutbound", *request, [&] {
        *reply = engine_.selectOutbound(request->grouptag(), request->outboundtag());
    });
}

grpc::Status CoreServiceImpl::UrlTest(grpc::ServerContext* context,
                                      const tvcore::UrlTestRequest* request,
                                      tvcommon::Response* reply) {
    return answered(authorizer_, *context, "UrlTest", *request,
                    [&] { *reply = engine_.urlTest(request->tag()); });
}

grpc::Status CoreServiceImpl::CoreInfoListener(
    grpc::ServerContext* context, const tvcommon::Empty* request,
    grpc::ServerWriter<tvcore::CoreInfoResponse>* writer) {
    // Streams do not pass through `answered`, so each needs this check of its own, ahead of any
    // feed being taken.
    if (auto refused = authorizer_.check(*context); !refused.ok()) {
        return refused;
    }
    TestHooks::record("CoreInfoListener", *request);
    return pump(context, writer, engine_.watchStatus());
}

grpc::Status CoreServiceImpl::LogListener(grpc::ServerContext* context,
                                          const tvcore::LogRequest* request,
                                          grpc::ServerWriter<tvcore::LogMessage>* writer) {
    if (auto refused = authorizer_.check(*context); !refused.ok()) {
        return refused;
    }
    // A number outside the enum falls back to TRACE, so an unknown level still gives a stream
    // rather than an error.
    const auto minimum =
        tvcore::LogLevel_IsValid(request->level()) ? request->level() : tvcore::TRACE;
    auto feed = engine_.watchLogs(minimum);
    // Recorded once the call is listening: a test that sees the record knows
    // every later record reaches this stream.
    TestHooks::record("LogListener", *request);
    return pump(context, writer, feed);
}

grpc::Status CoreServiceImpl::MainOutboundsInfo(
    grpc::ServerContext* context, const tvcommon::Empty* request,
    grpc::ServerWriter<tvcore::OutboundGroupList>* writer) {
    if (auto refused = authorizer_.check(*context); !refused.ok()) {
        return refused;
    }
    TestHooks::record("MainOutboundsInfo", *request);
    // The flag is what sets this stream apart from `OutboundsInfo`, which passes false; both send
    // the same message type through `pump`.
    return pump(context, writer, engine_.watchGroups(true));
}

grpc::Status CoreServiceImpl::OutboundsInfo(grpc::ServerContext* context,
                                            const tvcommon::Empty* request,
                                            grpc::ServerWriter<tvcore::OutboundGroupList>* writer) {
    if (auto refused = authorizer_.check(*context); !refused.ok()) {
        return refused;
    }
    TestHooks::record("OutboundsInfo", *request);
    return pump(context, writer, engine_.watchGroups(false));
}

}  // namespace velqor::proxycore
