#pragma once

namespace velqor {

// Marker of failure variants that are a normal outcome (the user cancelled, a
// configuration is invalid, the core is not running). Error reporting never
// sends them. A variant bears it as its marker tag:
//
//   struct ServiceNotRunning {
//       using Marker = ExpectedFailure;
//       ...
//   };
struct ExpectedFailure {};

}  // namespace velqor
