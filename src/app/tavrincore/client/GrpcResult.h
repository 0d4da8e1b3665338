#pragma once

#include <tl/expected.hpp>

#include "core/error/GrpcError.h"

namespace velqor {

// The answer of a core call, or the gRPC status it failed with.
template <typename T>
using GrpcResult = tl::expected<T, GrpcError>;

}  // namespace velqor
