/*
 * Forwards the root view's and connection button's requests to the session and auth notifiers of
 * one container. The container is held weakly: once it is gone, a re-check does nothing,
 * reverify() gives false, sessionEnded() gives false and listenErrors() returns an empty
 * subscription.
 */
#pragma once

#include <QPointer>

#include "core/async/FireAndForget.h"
#include "core/state/ProviderContainer.h"
#include "features/account/notifier/AccountSessionProvider.h"
#include "features/account/notifier/AuthNotifierProvider.h"
#include "features/app/data/AccountSessionLink.h"

namespace velqor {

// The root view's and the connection button's way to the account session
// holder of one container.
class AccountSessionLinkAdapter : public AccountSessionLink {
  public:
    explicit AccountSessionLinkAdapter(ProviderContainer& container) : container_(&container) {}

    void recheckOnForeground() override {
        if (container_) {
            fireAndForget(container_->notifier(accountSessionProvider).recheckOnForeground(),
                          "AccountSessionLink.recheckOnForeground");
        }
    }

    // Goes through a static coroutine with its own copy of the pointer, so the running task does
    // not depend on this adapter staying alive.
    QCoro::Task<bool> reverify() override { return reverifyOn(container_); }

    bool sessionEnded() const override {
        // While the container has no auth notifier, the session does not count as ended.
        if (!container_ || !container_->exists(authNotifierProvider)) {
            return false;
        }
        const auto& auth = container_->notifier(authNotifierProvider);
        return auth.isEndingSession() || !auth.isSignedIn();
    }

    Subscription listenErrors(std::function<void(const AnyError& error)> onError) override {
        if (!container_) {
            return {};
        }
        return container_->listen(
            accountSessionProvider,
            [onError](const auto&, const AsyncValue<std::optional<SessionState>>& next) {
                // A value that is still loading is skipped even if it carries an error; the
                // callback hears of an error only once loading is over.
                if (next.hasError() && !next.isLoading()) {
                    onError(*next.error());
                }
            });
    }

  private:
    static QCoro::Task<bool> reverifyOn(QPointer<ProviderContainer> container) {
        if (!container) {
            co_return false;
        }
        co_return co_await container->notifier(accountSessionProvider).reverify();
    }

    QPointer<ProviderContainer> container_;
};

}  // namespace velqor
