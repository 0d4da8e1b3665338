#pragma once

#include "features/account/data/BrowserAuthException.h"

namespace velqor {

// A failed Apple browser sign-in. `cancelled` is true only when the user
// cancelled at Apple, which the sign-in treats as no failure at all.
class AppleAuthException : public BrowserAuthException {
  public:
    explicit AppleAuthException(QString message, bool cancelled = false)
        : BrowserAuthException(std::move(message)), cancelled_(cancelled) {}

    bool cancelled() const { return cancelled_; }

  private:
    bool cancelled_;
};

}  // namespace velqor
