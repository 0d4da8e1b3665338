#pragma once

#include "tvcore.pb.h"

namespace velqor::proxycore {

// Makes WARP-shaped credentials: random values in the shapes of a WireGuard
// account (Base64 keys of 32 bytes, a 3-byte client id, tunnel addresses).
// They are registered nowhere and open no tunnel. A previous account id and
// access token given in the request are kept.
struct WarpGenerator {
    static tvcore::WarpGenerationResponse generate(
        const tvcore::GenerateWarpConfigRequest& request);
};

}  // namespace velqor::proxycore
