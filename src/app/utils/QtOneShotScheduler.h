#pragma once

#include <map>
#include <memory>

#include "utils/OneShotScheduler.h"

class QTimer;

namespace velqor {

// One-shot actions on Qt timers. Pending actions are cancelled when the
// scheduler is destroyed.
class QtOneShotScheduler : public OneShotScheduler {
  public:
    QtOneShotScheduler();
    ~QtOneShotScheduler() override;
    QtOneShotScheduler(const QtOneShotScheduler&) = delete;
    QtOneShotScheduler& operator=(const QtOneShotScheduler&) = delete;

    Handle schedule(std::chrono::milliseconds delay, std::function<void()> action) override;
    void cancel(Handle handle) override;

  private:
    Handle next_ = 1;
    std::map<Handle, std::unique_ptr<QTimer>> timers_;
};

}  // namespace velqor
