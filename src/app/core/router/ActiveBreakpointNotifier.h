#pragma once

#include <optional>

#include "core/router/Breakpoints.h"
#include "core/state/Notifier.h"

namespace velqor {

// The window's width class as the root view last measured it; none until
// the root view's first measurement. Holder: activeBreakpointNotifierProvider.
class ActiveBreakpointNotifier : public Notifier<std::optional<Breakpoints>> {
    Q_OBJECT
    // "mobile", "tablet", "desktop", or empty before the first measurement.
    Q_PROPERTY(QString breakpoint READ breakpointName NOTIFY stateChanged)

  public:
    // Stores `breakpoint` when it differs from the current class; an equal
    // value disturbs no watcher.
    void update(Breakpoints breakpoint);

    QString breakpointName() const;

  protected:
    std::optional<Breakpoints> build() override { return std::nullopt; }
};

}  // namespace velqor
