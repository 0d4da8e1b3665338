/*
 * Builds and reads the envelopes of method calls from message codec values. A call is two values
 * in a row, the name and the arguments. A reply opens with a lead byte: 0 before one result value,
 * 1 before code, message and details. An empty reply means not implemented.
 */
#include "platform/channel/StandardMethodCodec.h"

#include "platform/channel/StandardMessageCodec.h"

namespace velqor::platform {

QByteArray StandardMethodCodec::encodeMethodCall(const MethodCall& call) {
    QByteArray out;
    StandardMessageCodec::writeValue(out, EncodableValue(call.method));
    StandardMessageCodec::writeValue(out, call.arguments);
    return out;
}

std::optional<MethodCall> StandardMethodCodec::decodeMethodCall(const QByteArray& bytes) {
    qsizetype pos = 0;
    auto name = StandardMessageCodec::readValue(bytes, pos);
    if (!name || !name->get<std::string>()) {
        return std::nullopt;
    }
    auto args = StandardMessageCodec::readValue(bytes, pos);
    if (!args || pos != bytes.size()) {
        return std::nullopt;
    }
    return MethodCall{*name->get<std::string>(), std::move(*args)};
}

QByteArray StandardMethodCodec::encodeSuccess(const EncodableValue& value) {
    // The lead byte counts for the padding of what follows: a double has its type at offset 1 and
    // its data at 8.
    QByteArray out(1, '\0');
    StandardMessageCodec::writeValue(out, value);
    return out;
}

QByteArray StandardMethodCodec::encodeError(const std::string& code, const std::string& message,
                                            const EncodableValue& details) {
    QByteArray out(1, '\1');
    StandardMessageCodec::writeValue(out, EncodableValue(code));
    StandardMessageCodec::writeValue(out, EncodableValue(message));
    StandardMessageCodec::writeValue(out, details);
    return out;
}

MethodResponse StandardMethodCodec::decodeResponse(const QByteArray& bytes) {
    if (bytes.isEmpty()) {
        return MethodNotImplemented{};
    }
    // Starts behind the lead byte but within the whole reply, so the offsets match those the
    // encoder padded for.
    qsizetype pos = 1;
    if (bytes.at(0) == 0) {
        auto value = StandardMessageCodec::readValue(bytes, pos);
        if (!value || pos != bytes.size()) {
            return MethodDecodeError{};
        }
        return MethodSuccess{std::move(*value)};
    }
    if (bytes.at(0) == 1) {
        auto code = StandardMessageCodec::readValue(bytes, pos);
        // Each read runs only if the one before worked, so testing details alone covers code and
        // message too.
        auto message = code ? StandardMessageCodec::readValue(bytes, pos) : std::nullopt;
        auto details = message ? StandardMessageCodec::readValue(bytes, pos) : std::nullopt;
        if (!details || pos != bytes.size() || !code->get<std::string>()) {
            return MethodDecodeError{};
        }
        const auto* text = message->get<std::string>();
        // A null message is accepted and becomes empty text; other types are refused.
        if (!text && !message->isNull()) {
            return MethodDecodeError{};
        }
        return MethodError{*code->get<std::string>(), text ? *text : std::string(),
                           std::move(*details)};
    }
    return MethodDecodeError{};
}

}  // namespace velqor::platform
