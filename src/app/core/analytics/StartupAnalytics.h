#pragma once

#include <QCoro/QCoroTask>

namespace velqor {

// What start-up needs of error reporting: whether it is switched on, and
// turning it on. The error-reporting controller implements it.
class StartupAnalytics {
  public:
    virtual ~StartupAnalytics() = default;
    virtual QCoro::Task<bool> isEnabled() = 0;
    virtual QCoro::Task<void> enableAnalytics() = 0;
};

}  // namespace velqor
