#include "core/state/RefLifeCycle.h"

#include <memory>

namespace velqor {

void RefLifeCycle::disposeDelay(const Ref& ref, std::chrono::milliseconds duration) {
    auto link = std::make_shared<KeepAliveLink>(ref.keepAlive());
    auto timer = std::make_shared<Subscription>();
    auto* scheduler = &ref.container().scheduler();
    auto start = [link, timer, scheduler, duration] {
        timer->cancel();
        *timer = scheduler->schedule(duration, [link] { link->close(); });
    };
    ref.onCancel(start);
    ref.onResume([timer] { timer->cancel(); });
    ref.onDispose([timer] { timer->cancel(); });
    // A build that runs while nothing listens (a plain read, or a rebuild
    // after the last listener left) would otherwise never see a "last
    // listener left" and keep the holder for ever: count down from now.
    if (!ref.hasListeners()) {
        start();
    }
}

}  // namespace velqor
