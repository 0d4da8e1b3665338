#pragma once

#include <functional>

namespace velqor {

// Runs work after the frame being prepared now, as the views need for
// updates that must not happen while a frame is built (see QuickFrameScheduler).
class FrameScheduler {
  public:
    virtual ~FrameScheduler() = default;
    virtual void afterFrame(std::function<void()> work) = 0;
};

}  // namespace velqor
