/*
 * Implements the scripted server the client tests talk to. Handlers run on gRPC threads while the
 * test thread sets scripts and reads results, so the recorded requests are guarded by `mutex_` and
 * the counters are atomic. The plain unary handlers record what they need, copy the scripted reply
 * and return `status`. SelectOutbound and UrlTest share deadlineAnswer, and the four streams share
 * play.
 */
#include "ScriptedCore.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace velqor::testing {

// Port 0 lets the system choose a free port.
ScriptedCore::ScriptedCore() : ScriptedCore(0) {}

ScriptedCore::ScriptedCore(int port) {
    grpc::ServerBuilder builder;
    // `port_` is filled in by BuildAndStart, not here. It stays 0 when binding fails, which the
    // check below uses.
    builder.AddListeningPort("127.0.0.1:" + std::to_string(port), grpc::InsecureServerCredentials(),
                             &port_);
    builder.RegisterService(&greeter_);
    builder.RegisterService(this);
    server_ = builder.BuildAndStart();
    // A constructor cannot use a fatal assertion, so this marks the test as failed and lets it go
    // on.
    if (!server_ || port_ == 0) {
        ADD_FAILURE() << "the scripted core could not listen on 127.0.0.1";
    }
}

ScriptedCore::~ScriptedCore() {
    if (server_) {
        // Calls still running after 2 seconds are cancelled, which also releases handlers that
        // loop until cancellation. Wait must then return before the members are destroyed, since
        // the handlers use them.
        server_->Shutdown(std::chrono::system_clock::now() + std::chrono::seconds(2));
        server_->Wait();
    }
}

QString ScriptedCore::target() const {
    return QStringLiteral("127.0.0.1:%1").arg(port_);
}

// Returned as a copy made under the lock, because a handler may be writing the next value on
// another thread. The other getters work the same way.
std::string ScriptedCore::stopAuthorization() const {
    std::lock_guard lock(mutex_);
    return stopAuthorization_;
}

tvcore::StartRequest ScriptedCore::lastStart() const {
    std::lock_guard lock(mutex_);
    return lastStart_;
}

tvcore::StartRequest ScriptedCore::lastRestart() const {
    std::lock_guard lock(mutex_);
    return lastRestart_;
}

tvcore::LogRequest ScriptedCore::lastLogRequest() const {
    std::lock_guard lock(mutex_);
    return lastLogRequest_;
}

tvcore::GenerateWarpConfigRequest ScriptedCore::lastWarpRequest() const {
    std::lock_guard lock(mutex_);
    return lastWarpRequest_;
}

std::string ScriptedCore::lastSettingsJson() const {
    std::lock_guard lock(mutex_);
    return lastSettingsJson_;
}

grpc::Status ScriptedCore::Restart(grpc::ServerContext*, const tvcore::StartRequest* request,
                                   tvcore::CoreInfoResponse* reply) {
    {
        // Recorded before the call is answered, so a test that has the reply already sees this
        // request. The lock covers only the record.
        std::lock_guard lock(mutex_);
        lastRestart_ = *request;
    }
    *reply = coreInfoReply;
    // With a status other than OK, gRPC sends the client the status and not the reply filled in
    // above.
    return status;
}

grpc::Status ScriptedCore::ChangeTavrinSettings(grpc::ServerContext*,
                                                const tvcore::ChangeTavrinSettingsRequest* request,
                                                tvcore::CoreInfoResponse* reply) {
    {
        std::lock_guard lock(mutex_);
        lastSettingsJson_ = request->tavrinsettingsjson();
    }
    // Counted even when `status` makes the call fail.
    ++settingsChanges;
    *reply = coreInfoReply;
    return status;
}

grpc::Status ScriptedCore::GenerateWarpConfig(grpc::ServerContext*,
                                              const tvcore::GenerateWarpConfigRequest* request,
                                              tvcore::WarpGenerationResponse* reply) {
    {
        std::lock_guard lock(mutex_);
        lastWarpRequest_ = *request;
    }
    *reply = warpReply;
    return status;
}

grpc::Status ScriptedCore::Start(grpc::ServerContext*, const tvcore::StartRequest* request,
                                 tvcore::CoreInfoResponse* reply) {
    {
        std::lock_guard lock(mutex_);
        lastStart_ = *request;
    }
    *reply = coreInfoReply;
    return status;
}

grpc::Status ScriptedCore::Stop(grpc::ServerContext* context, const tvcommon::Empty*,
                                tvcore::CoreInfoResponse* reply) {
    {
        std::lock_guard lock(mutex_);
        const auto found = context->client_metadata().find("authorization");
        // The metadata value is not null-terminated, so the string is built from pointer and
        // length. A Stop without the header overwrites an earlier value with "".
        stopAuthorization_ = found == context->client_metadata().end()
                                 ? std::string()
                                 : std::string(found->second.data(), found->second.size());
    }
    *reply = coreInfoReply;
    return status;
}

grpc::Status ScriptedCore::Parse(grpc::ServerContext*, const tvcore::ParseRequest*,
                                 tvcore::ParseResponse* reply) {
    ++parseCalls;
    *reply = parseReply;
    return status;
}

grpc::Status ScriptedCore::deadlineAnswer(grpc::ServerContext* context, tvcommon::Response* reply) {
    // Leaves the loop when the call is cancelled, when its deadline passes or when the test clears
    // the flag.
    while (holdDeadlineCalls && !context->IsCancelled()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    reply->set_code(responseCode);
    const auto deadline = context->deadline();
    // gRPC reports a call without a deadline as the largest time point; subtracting the current
    // time from that would give a meaningless number.
    if (deadline == std::chrono::system_clock::time_point::max()) {
        reply->set_message("none");
    } else {
        // With a deadline of 1 second and 20 ms already used this gives "980". Once the deadline
        // has passed the number is zero or negative.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::system_clock::now());
        reply->set_message(std::to_string(left.count()));
    }
    return status;
}

grpc::Status ScriptedCore::SelectOutbound(grpc::ServerContext* context,
                                          const tvcore::SelectOutboundRequest*,
                                          tvcommon::Response* reply) {
    return deadlineAnswer(context, reply);
}

grpc::Status ScriptedCore::UrlTest(grpc::ServerContext* context, const tvcore::UrlTestRequest*,
                                   tvcommon::Response* reply) {
    return deadlineAnswer(context, reply);
}

template <typename Item>
grpc::Status ScriptedCore::play(grpc::ServerContext* context, grpc::ServerWriter<Item>* writer,
                                const std::vector<Item>& items) {
    std::vector<Item> scripted;
    std::optional<grpc::Status> end;
    {
        // Copied under the lock so that the writing below needs none: the test may change the
        // scripts meanwhile without touching this stream.
        std::lock_guard lock(mutex_);
        scripted = items;
        end = streamEnd;
    }
    // Raised after the copy, so a test that sees the count knows that later script changes no
    // longer affect this stream.
    ++openedStreams;
    for (const auto& item : scripted) {
        writer->Write(item);
    }
    if (end) {
        return *end;
    }
    while (!context->IsCancelled()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Reached only by streams without a scripted end; a stream that ended by script is not counted
    // here.
    ++cancelledStreams;
    return grpc::Status::CANCELLED;
}

grpc::Status ScriptedCore::CoreInfoListener(grpc::ServerContext* context, const tvcommon::Empty*,
                                            grpc::ServerWriter<tvcore::CoreInfoResponse>* writer) {
    return play(context, writer, statusItems);
}

grpc::Status ScriptedCore::LogListener(grpc::ServerContext* context,
                                       const tvcore::LogRequest* request,
                                       grpc::ServerWriter<tvcore::LogMessage>* writer) {
    {
        // Released before play takes the same mutex, which is not recursive: holding it across the
        // call would deadlock.
        std::lock_guard lock(mutex_);
        lastLogRequest_ = *request;
    }
    return play(context, writer, logItems);
}

grpc::Status ScriptedCore::OutboundsInfo(grpc::ServerContext* context, const tvcommon::Empty*,
                                         grpc::ServerWriter<tvcore::OutboundGroupList>* writer) {
    return play(context, writer, groupItems);
}

grpc::Status ScriptedCore::MainOutboundsInfo(
    grpc::ServerContext* context, const tvcommon::Empty*,
    grpc::ServerWriter<tvcore::OutboundGroupList>* writer) {
    // A list of its own, so a test can tell this stream from OutboundsInfo.
    return play(context, writer, mainGroupItems);
}

}  // namespace velqor::testing
