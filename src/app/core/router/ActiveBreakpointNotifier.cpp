/*
 * Publishes the current width class, staying silent on repeats.
 */
#include "core/router/ActiveBreakpointNotifier.h"

namespace velqor {

void ActiveBreakpointNotifier::update(Breakpoints breakpoint) {
    if (currentState() != breakpoint) {
        setState(breakpoint);
    }
}

QString ActiveBreakpointNotifier::breakpointName() const {
    const auto& current = currentState();
    // The outer optional is the notifier's state, the inner one the measurement.
    return current && *current ? enumName(**current) : QString();
}

}  // namespace velqor
