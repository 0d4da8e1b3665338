#pragma once

#include <string>
#include <variant>

#include "platform/channel/EncodableValue.h"

namespace velqor::platform {

// What the caller of a method receives: exactly one of these per call.
struct MethodSuccess {
    EncodableValue value;
};
struct MethodError {
    std::string code;
    std::string message;
    EncodableValue details;
};
struct MethodNotImplemented {};
// The reply could not be decoded.
struct MethodDecodeError {};

using MethodResponse =
    std::variant<MethodSuccess, MethodError, MethodNotImplemented, MethodDecodeError>;

}  // namespace velqor::platform
