#pragma once

#include <QByteArray>
#include <optional>

#include "platform/channel/MethodCall.h"
#include "platform/channel/MethodResponse.h"

namespace velqor::platform {

// Method calls and their reply envelopes over the standard message codec.
// A call is the method name followed by its arguments; a success envelope is
// byte 0 and the value, an error envelope byte 1, code, message and details;
// the not-implemented reply is an empty message.
class StandardMethodCodec {
  public:
    static QByteArray encodeMethodCall(const MethodCall& call);
    static std::optional<MethodCall> decodeMethodCall(const QByteArray& bytes);

    static QByteArray encodeSuccess(const EncodableValue& value);
    static QByteArray encodeError(const std::string& code, const std::string& message,
                                  const EncodableValue& details);
    static QByteArray encodeNotImplemented() { return {}; }
    static MethodResponse decodeResponse(const QByteArray& bytes);
};

}  // namespace velqor::platform
