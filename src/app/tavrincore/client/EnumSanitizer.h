#pragma once

#include "hello.pb.h"
#include "tvcommon.pb.h"
#include "tvcore.pb.h"

namespace velqor {

// proto3 enumerations are open in C++: a number the schema does not know is
// stored as it came. The protocol reads such a number as the enumeration's
// value 0, so every received message passes through here before anyone reads
// it.
struct EnumSanitizer {
    static void sanitize(tvcore::CoreInfoResponse& message);
    static void sanitize(tvcore::ParseResponse& message);
    static void sanitize(tvcore::LogMessage& message);
    static void sanitize(tvcommon::Response& message);
    // Messages without enumeration fields.
    static void sanitize(hello::HelloResponse&) {}
    static void sanitize(tvcore::WarpGenerationResponse&) {}
    static void sanitize(tvcore::OutboundGroupList&) {}
};

}  // namespace velqor
