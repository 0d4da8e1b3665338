#pragma once

#include <functional>

namespace velqor::testing {

// Work that puts process-wide state back after every test, so that a runner's
// tests pass when run together in one process just as they do one by one.
// Runners register their resets once (at static initialisation); the test
// main runs them all, in order, when each test ends.
class AfterEachTest {
  public:
    // Always returns true, for use in a namespace-scope initialiser.
    static bool add(std::function<void()> reset);
    static void runAll();
};

}  // namespace velqor::testing
