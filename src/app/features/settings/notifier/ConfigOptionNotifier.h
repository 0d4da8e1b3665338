#pragma once

#include <QCoro/QCoroTask>
#include <chrono>
#include <functional>
#include <optional>

#include "core/logger/AppLogger.h"
#include "core/state/AsyncNotifier.h"
#include "singbox/model/SingboxConfigOption.h"

namespace velqor {

// Brings changed options to a running connection: while connected, an
// options document that differs from the previous one and from the one the
// connection applied last cycles the connection once (disconnect, then
// connect). A change at most 100 ms after the last cycle started is ignored.
// Its state is always false; it exists to keep the listening alive.
class ConfigOptionNotifier : public AsyncNotifier<bool>, private AppLogger<ConfigOptionNotifier> {
    Q_OBJECT

  public:
    // A monotonic clock.
    using Clock = std::function<std::chrono::microseconds()>;
    static constexpr std::chrono::microseconds cycleGuard{100000};

    ConfigOptionNotifier();
    explicit ConfigOptionNotifier(Clock now);

    // Resets the options to their defaults, then builds this holder again.
    Q_INVOKABLE QCoro::Task<void> resetOption();

  protected:
    QCoro::Task<bool> build() override;

  private:
    void onOptions(const std::optional<SingboxConfigOption>& previous,
                   const SingboxConfigOption& next, bool running,
                   const std::optional<SingboxConfigOption>& applied);
    QCoro::Task<void> cycle();

    Clock now_;
    // When the last cycle started; kept across builds.
    std::optional<std::chrono::microseconds> lastCycleTime_;
};

}  // namespace velqor
