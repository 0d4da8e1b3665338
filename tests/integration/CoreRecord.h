#pragma once

namespace velqor::testing {

// Names the file the core appends each call to, one JSON line a call.
inline constexpr auto kCoreRecordVariable = "VELQOR_CORE_TEST_RECORD";

}  // namespace velqor::testing
