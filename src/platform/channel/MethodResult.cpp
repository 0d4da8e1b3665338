/*
 * Encodes the outcome that the handler picks and passes it to send(), the single gate that the
 * destructor's fallback uses too.
 */
#include "platform/channel/MethodResult.h"

#include "platform/channel/StandardMethodCodec.h"

namespace velqor::platform {

MethodResult::MethodResult(BinaryReply reply) : reply_(std::move(reply)) {}

MethodResult::~MethodResult() {
    if (!replied_) {
        send(StandardMethodCodec::encodeNotImplemented());
    }
}

void MethodResult::success(const EncodableValue& value) {
    send(StandardMethodCodec::encodeSuccess(value));
}

void MethodResult::error(const std::string& code, const std::string& message,
                         const EncodableValue& details) {
    send(StandardMethodCodec::encodeError(code, message, details));
}

void MethodResult::notImplemented() {
    send(StandardMethodCodec::encodeNotImplemented());
}

void MethodResult::send(const QByteArray& bytes) {
    if (replied_) {
        return;
    }
    // Set before the callback runs, so that a second reply made from inside it is already ignored.
    replied_ = true;
    if (reply_) {
        reply_(bytes);
    }
}

}  // namespace velqor::platform
