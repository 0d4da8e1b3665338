#pragma once

#include <QTimer>
#include <memory>

#include "features/log/data/CoreLogSource.h"

namespace velqor {

// The core log while no core is set up: watching yields no records and ends
// at once (on the next turn of the event loop, never inside watchLogs);
// clearing has nothing to clear and succeeds.
class NoCoreLogSource : public CoreLogSource {
  public:
    LogSubscription watchLogs(Listener listener) override {
        auto active = std::make_shared<bool>(true);
        QTimer::singleShot(0, [active, onDone = std::move(listener.onDone)] {
            if (*active && onDone) {
                *active = false;
                onDone();
            }
        });
        return LogSubscription([active] { *active = false; });
    }

    QCoro::Task<tl::expected<void, AnyError>> clearLogs() override {
        co_return tl::expected<void, AnyError>{};
    }
};

}  // namespace velqor
