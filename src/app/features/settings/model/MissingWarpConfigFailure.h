#pragma once

namespace velqor {

// The missingWarp variant of ConfigOptionFailure: a WARP configuration could
// not be obtained. An expected failure; all instances are equal.
struct MissingWarpConfigFailure {
    friend bool operator==(const MissingWarpConfigFailure&,
                           const MissingWarpConfigFailure&) = default;
};

}  // namespace velqor
