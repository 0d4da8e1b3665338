#pragma once

#include <QCoro/QCoroTask>
#include <functional>

#include "core/async/Subscription.h"
#include "core/error/AnyError.h"

namespace velqor {

// What the root view needs of the account session: the re-check on every
// return to the foreground (it limits itself to one in 30 s, and only while
// signed in), the refresh before a connect, and word of the session
// turning to an error.
class AccountSessionLink {
  public:
    virtual ~AccountSessionLink() = default;

    // Started, not awaited.
    virtual void recheckOnForeground() = 0;
    // Refreshes the session from the account service (the connection button
    // awaits it before each connect); true on success. Never throws.
    virtual QCoro::Task<bool> reverify() { co_return true; }
    // Whether the session has ended or is ending (a refresh the service
    // refused signs out): a connect waiting for reverify() then stops.
    virtual bool sessionEnded() const { return false; }
    // Calls `onError` whenever the session turns to an error, while the
    // subscription lives.
    [[nodiscard]] virtual Subscription listenErrors(
        std::function<void(const AnyError& error)> onError) = 0;
};

}  // namespace velqor
