/*
 * Replaces unknown enumeration numbers in place and leaves valid values and other fields
 * untouched. The bridge's gRPC callbacks run it on a received message before posting that message
 * to the UI thread.
 */
#include "tavrincore/client/EnumSanitizer.h"

namespace velqor {

void EnumSanitizer::sanitize(tvcore::CoreInfoResponse& message) {
    if (!tvcore::CoreStates_IsValid(message.corestate())) {
        message.set_corestate(tvcore::STOPPED);
    }
    // Each field is checked on its own, so an unknown state does not disturb a valid message type.
    if (!tvcore::MessageType_IsValid(message.messagetype())) {
        message.set_messagetype(tvcore::EMPTY);
    }
}

void EnumSanitizer::sanitize(tvcore::ParseResponse& message) {
    if (!tvcommon::ResponseCode_IsValid(message.responsecode())) {
        message.set_responsecode(tvcommon::OK);
    }
}

void EnumSanitizer::sanitize(tvcore::LogMessage& message) {
    if (!tvcore::LogLevel_IsValid(message.level())) {
        message.set_level(tvcore::TRACE);
    }
    if (!tvcore::LogType_IsValid(message.type())) {
        message.set_type(tvcore::CORE);
    }
}

void EnumSanitizer::sanitize(tvcommon::Response& message) {
    if (!tvcommon::ResponseCode_IsValid(message.code())) {
        message.set_code(tvcommon::OK);
    }
}

}  // namespace velqor
