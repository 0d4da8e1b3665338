#pragma once

#include "features/account/data/BrowserAuthException.h"

namespace velqor {

// A failed Microsoft browser sign-in.
class MicrosoftAuthException : public BrowserAuthException {
  public:
    using BrowserAuthException::BrowserAuthException;
};

}  // namespace velqor
