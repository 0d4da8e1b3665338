#pragma once

namespace velqor {

// Marker of failure variants that are expected but worth counting: error
// reporting lets them through its logging filter but sends no error event.
// A variant bears it as its marker tag (`using Marker = ExpectedMeasuredFailure;`).
struct ExpectedMeasuredFailure {};

}  // namespace velqor
