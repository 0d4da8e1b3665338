#pragma once

#include <QObject>

#include "core/state/Notifier.h"

namespace velqor {

// Whether debug mode is on: the boolean "debug_mode" (default false), read at
// build. Nothing in the application writes it. Holder: debugModeNotifierProvider.
class DebugModeNotifier : public Notifier<bool> {
    Q_OBJECT
    Q_PROPERTY(bool enabled READ enabled NOTIFY stateChanged)

  public:
    bool enabled() const;

  protected:
    bool build() override;
};

}  // namespace velqor
