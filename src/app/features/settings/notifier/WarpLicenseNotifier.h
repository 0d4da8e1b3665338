#pragma once

#include <QCoro/QCoroTask>

#include "core/state/Notifier.h"

namespace velqor {

// Whether the user agreed to the WARP service's terms, stored under
// "warp-consent-given" (absent means not).
class WarpLicenseNotifier : public Notifier<bool> {
    Q_OBJECT
    Q_PROPERTY(bool agreed READ agreed NOTIFY stateChanged)

  public:
    bool agreed() const {
        const auto& state = currentState();
        return state && *state;
    }

    // Records the consent, then generates the WARP configurations (without
    // the success toast). A failed generation keeps the consent.
    QCoro::Task<void> agree();

  protected:
    bool build() override;
};

}  // namespace velqor
