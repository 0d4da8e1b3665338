#pragma once

#include <functional>
#include <vector>

#include "core/widget/FrameScheduler.h"

namespace velqor::testing {

// Frames pass only when the test says so: endFrame() runs the work queued
// for after the current frame.
class ManualFrameScheduler : public FrameScheduler {
  public:
    void afterFrame(std::function<void()> work) override { pending.push_back(std::move(work)); }

    void endFrame() {
        auto work = std::move(pending);
        pending.clear();
        for (auto& w : work) {
            w();
        }
    }

    std::vector<std::function<void()>> pending;
};

}  // namespace velqor::testing
