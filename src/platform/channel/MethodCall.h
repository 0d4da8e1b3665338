/*
 * Pairs a method name with the single value carrying its arguments.
 */
#pragma once

#include <string>

#include "platform/channel/EncodableValue.h"

namespace velqor::platform {

struct MethodCall {
    std::string method;
    EncodableValue arguments;
};

}  // namespace velqor::platform
