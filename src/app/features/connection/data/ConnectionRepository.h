#pragma once

#include <optional>

#include "core/async/DeferredResult.h"
#include "core/async/Stream.h"
#include "features/connection/model/ConnectionStatus.h"
#include "features/profile/model/ProfileEntity.h"
#include "singbox/model/ConnectionFailure.h"
#include "singbox/model/SingboxConfigOption.h"

namespace velqor {

// The connection's data layer: turns connect, reconnect and disconnect
// requests into core calls and the core's status into ConnectionStatus.
// Every operation is deferred: nothing happens until its result is run, and
// each run does the work again.
class ConnectionRepository {
  public:
    virtual ~ConnectionRepository() = default;

    virtual DeferredResult<void, ConnectionFailure> setup() = 0;
    virtual DeferredResult<void, ConnectionFailure> applyConfigOption(ProfileEntity profile) = 0;
    virtual DeferredResult<void, ConnectionFailure> connect(ProfileEntity profile,
                                                            bool disableMemoryLimit) = 0;
    virtual DeferredResult<void, ConnectionFailure> reconnect(ProfileEntity profile,
                                                              bool disableMemoryLimit) = 0;
    virtual DeferredResult<void, ConnectionFailure> disconnect() = 0;
    virtual StreamPtr<ConnectionStatus> watchConnectionStatus() = 0;

    // The options document handed to the core last; none before the first.
    // Carries secrets: never log it.
    virtual std::optional<SingboxConfigOption> appliedConfigOption() const = 0;
};

}  // namespace velqor
