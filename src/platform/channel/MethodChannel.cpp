/*
 * Turns method calls into bytes and back on one named channel. The calling side encodes the call
 * and decodes the reply before onResponse sees it; the handling side gets the decoded call with a
 * MethodResult that owns the way back.
 */
#include "platform/channel/MethodChannel.h"

#include "platform/channel/StandardMethodCodec.h"

namespace velqor::platform {

// The messenger is not owned and must outlive the channel.
MethodChannel::MethodChannel(BinaryMessenger* messenger, QString name)
    : messenger_(messenger), name_(std::move(name)) {}

void MethodChannel::invokeMethod(const std::string& method, const EncodableValue& arguments,
                                 std::function<void(MethodResponse)> onResponse) {
    messenger_->send(name_, StandardMethodCodec::encodeMethodCall({method, arguments}),
                     [onResponse = std::move(onResponse)](const QByteArray& reply) {
                         if (onResponse) {
                             onResponse(StandardMethodCodec::decodeResponse(reply));
                         }
                     });
}

void MethodChannel::setMethodCallHandler(MethodCallHandler handler) {
    // Wrapped in the lambda below, an empty handler would look installed to the messenger, so the
    // removal is passed on explicitly.
    if (!handler) {
        messenger_->setMessageHandler(name_, {});
        return;
    }
    messenger_->setMessageHandler(
        name_, [handler = std::move(handler)](const QByteArray& message, BinaryReply reply) {
            auto result = std::make_unique<MethodResult>(std::move(reply));
            auto call = StandardMethodCodec::decodeMethodCall(message);
            if (!call) {
                result->error("decode_error", "The method call could not be decoded.");
                return;
            }
            handler(*call, std::move(result));
        });
}

}  // namespace velqor::platform
