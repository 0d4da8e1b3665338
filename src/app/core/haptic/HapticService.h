#pragma once

#include <QObject>

#include "core/state/Notifier.h"

namespace velqor {

// Haptic feedback of three strengths; its state is whether feedback is on
// (always on: nothing changes it). Desktop Linux has no haptic device, so
// every call does nothing. Holder: hapticServiceProvider.
class HapticService : public Notifier<bool> {
    Q_OBJECT
    Q_PROPERTY(bool enabled READ isEnabled NOTIFY stateChanged)

  public:
    bool isEnabled() const {
        const auto& state = currentState();
        return state && *state;
    }

    void lightImpact() {}
    void mediumImpact() {}
    void heavyImpact() {}

  protected:
    bool build() override { return true; }
};

}  // namespace velqor
