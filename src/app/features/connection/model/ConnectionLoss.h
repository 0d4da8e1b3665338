#pragma once

#include <QString>
#include <optional>

#include "core/state/AsyncValue.h"
#include "features/connection/model/ConnectionStatus.h"

namespace velqor {

class Translations;

// The connection dropping without the user asking: the state goes from
// connected straight to disconnected with a failure (the core's engine
// died and could not be started again). The user is told: a toast naming
// the reason and the tray's notification. The button's label stays "Tap to
// connect", as for any failure inside disconnected.
struct ConnectionLoss {
    static constexpr const char* title = "Connection lost";

    // What to tell the user when `next` loses the connection `previous`
    // held; none otherwise (a disconnect the user asked for passes through
    // disconnecting, and a failed connect never was connected).
    static std::optional<QString> of(const std::optional<AsyncValue<ConnectionStatus>>& previous,
                                     const AsyncValue<ConnectionStatus>& next,
                                     const Translations& translations);
};

}  // namespace velqor
