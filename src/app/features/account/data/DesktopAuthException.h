#pragma once

#include "features/account/data/BrowserAuthException.h"

namespace velqor {

// A failed Google browser sign-in.
class DesktopAuthException : public BrowserAuthException {
  public:
    using BrowserAuthException::BrowserAuthException;
};

}  // namespace velqor
