#pragma once

namespace velqor {

// Which marker a failure variant bears; error reporting reads it.
enum class FailureMarker {
    none,              // a plain failure: reported like any error
    unexpected,        // wraps a caught error (UnexpectedFailure): judged by that error
    expected,          // a normal outcome (ExpectedFailure): never reported
    expectedMeasured,  // expected but counted (ExpectedMeasuredFailure): logged, not sent
};

}  // namespace velqor
