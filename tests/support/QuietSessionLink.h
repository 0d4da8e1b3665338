#pragma once

#include <functional>

#include "features/app/data/AccountSessionLink.h"

namespace velqor::testing {

// The account session as the root view sees it, doing nothing: no recheck on
// coming to the foreground and no errors to report.
class QuietSessionLink : public AccountSessionLink {
  public:
    void recheckOnForeground() override {}
    Subscription listenErrors(std::function<void(const AnyError&)>) override { return {}; }
};

}  // namespace velqor::testing
