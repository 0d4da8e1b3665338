#pragma once

#include "tvcore.pb.h"

namespace velqor {

// An outbound with every detail filled in, for the outbound details dialog.
tvcore::OutboundInfo sampleOutbound();

}  // namespace velqor
