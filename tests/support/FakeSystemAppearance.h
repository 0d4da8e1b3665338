#pragma once

#include "platform/appearance/SystemAppearance.h"

namespace velqor::testing {

// A desktop whose dark preference the test sets.
class FakeSystemAppearance : public platform::SystemAppearance {
  public:
    bool prefersDark() const override { return dark_; }
    void setPrefersDark(bool dark) {
        if (dark != dark_) {
            dark_ = dark;
            emit changed();
        }
    }

  private:
    bool dark_ = false;
};

}  // namespace velqor::testing
