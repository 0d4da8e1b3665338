// Process-wide state of libApp that a test may change, put back after every
// test of this runner.

#include "core/logger/LoggerController.h"
#include "support/AfterEachTest.h"

namespace {

// The log goes back to the console-only start, every level: a test that
// points it at its own printer and fails (or forgets) before restoring it
// must not silence the console captures of the tests after it.
[[maybe_unused]] const bool kLogReset =
    velqor::testing::AfterEachTest::add([] { velqor::LoggerController::preInit(); });

}  // namespace
