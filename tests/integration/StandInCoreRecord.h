#pragma once

namespace velqor::testing {

// Names the file the stand-in core appends each call to, one JSON line a call.
inline constexpr auto kStandInCoreRecordVariable = "VELQOR_STANDIN_CORE_RECORD";

}  // namespace velqor::testing
