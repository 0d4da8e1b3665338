#pragma once

#include <memory>

#include "core/state/Override.h"
#include "features/profile/notifier/ForegroundProfilesUpdateNotifierProvider.h"

namespace velqor::testing {

// The periodic subscription refresh without its scheduler: for tests that
// mount the root view with the intro done, so that no refresh runs in them by
// surprise. trigger() then does nothing.
class QuietProfilesUpdateNotifier : public ForegroundProfilesUpdateNotifier {
  protected:
    StreamPtr<ProfileUpdateOutcome> build() override {
        return Stream<ProfileUpdateOutcome>::create();
    }
};

inline Override quietProfilesUpdate() {
    return foregroundProfilesUpdateNotifierProvider.overrideWith(
        [] { return std::make_unique<QuietProfilesUpdateNotifier>(); });
}

}  // namespace velqor::testing
