#pragma once

#include <QObject>

#include "core/state/Notifier.h"

namespace velqor {

// Whether the exit addresses on screen are shown in full (true) or obscured
// (false, the start). Shared by every address view; released 20 s after the
// last one stops watching it, after which it starts obscured again.
// Holder: showIpProvider.
class ShowIpNotifier : public Notifier<bool> {
    Q_OBJECT
    Q_PROPERTY(bool shown READ shown NOTIFY stateChanged)

  public:
    bool shown() const { return state(); }

    // Reveals or hides every address together; a reveal gives a medium haptic.
    Q_INVOKABLE void toggle();

  protected:
    bool build() override;
};

}  // namespace velqor
