/*
 * Keeps the resets in one process-wide list, which add appends to and runAll walks in order.
 */
#include "support/AfterEachTest.h"

#include <vector>

namespace velqor::testing {

namespace {

std::vector<std::function<void()>>& registeredResets() {
    // Built on first use, so static initialisers in other sources can register before this one's
    // have run.
    static std::vector<std::function<void()>> registered;
    return registered;
}

}  // namespace

bool AfterEachTest::add(std::function<void()> reset) {
    registeredResets().push_back(std::move(reset));
    return true;
}

void AfterEachTest::runAll() {
    for (const auto& reset : registeredResets()) {
        reset();
    }
}

}  // namespace velqor::testing
