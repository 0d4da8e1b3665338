#pragma once

#include <QString>

#include "tvcore.pb.h"

namespace velqor {

// The stored text form of a generated WireGuard configuration: the proto3 JSON
// mapping with the hyphenated field names ("private-key", ...), fields holding
// their default left out, encoded compactly.
struct WarpWireguardConfigJson {
    static QString encode(const tvcore::WarpWireguardConfig& config);
};

}  // namespace velqor
