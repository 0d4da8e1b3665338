#pragma once

#include "tvcore.pb.h"

namespace velqor::testing {

// A core status record in the given state.
inline tvcore::CoreInfoResponse coreStateRecord(tvcore::CoreStates state) {
    tvcore::CoreInfoResponse record;
    record.set_corestate(state);
    return record;
}

}  // namespace velqor::testing
