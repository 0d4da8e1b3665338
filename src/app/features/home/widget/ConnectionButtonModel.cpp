/*
 * Copies the followed connection, proxy and WARP states into inputs_ and derives look_ from them
 * together with translations_, emitting lookChanged for QML. A tap runs the action held in look_;
 * connecting and disconnecting both end in the same toggleConnection call, whose direction is up
 * to the connection notifier. The action coroutines are static and hold a QPointer, because the
 * button can be destroyed while they wait. They must therefore test self or the container again
 * after a co_await before using it.
 */
#include "features/home/widget/ConnectionButtonModel.h"

#include "core/async/FireAndForget.h"
#include "core/localization/Translations.h"
#include "core/state/ProviderContainer.h"
#include "features/app/notifier/AccountSessionLinkProvider.h"
#include "features/common/notifier/DialogNotifier.h"
#include "features/connection/notifier/ConnectionNotifierProvider.h"
#include "features/home/widget/DisconnectConfirmationDialogModel.h"
#include "features/proxy/notifier/ActiveProxyNotifierProvider.h"
#include "features/settings/data/ConfigOptions.h"

namespace velqor {

// The open dialog's model is kept in confirmation_ so that the connection follower can dismiss the
// question. That has to happen before show, since the std::move leaves the local pointer empty.
QCoro::Task<bool> ConnectionButtonModel::confirmWithDialog(ProviderContainer& container,
                                                           QPointer<ConnectionButtonModel> self) {
    auto& dialogs = container.notifier(dialogNotifierProvider);
    auto model = std::make_shared<DisconnectConfirmationDialogModel>();
    if (self) {
        self->confirmation_ = model.get();
    }
    const auto answer = co_await dialogs.show(std::move(model));
    // No answer, or one that is not a bool, counts as no. The type is compared first because
    // std::any_cast would throw on a different one.
    co_return answer && answer->type() == typeid(bool) && std::any_cast<bool>(*answer);
}

ConnectionButtonModel::ConnectionButtonModel(QObject* parent)
    : PageModel(QStringLiteral("ConnectionButton"), parent),
      confirm_([this](ProviderContainer& container) {
          return confirmWithDialog(container, QPointer<ConnectionButtonModel>(this));
      }),
      translations_(std::make_shared<Translations>()) {
    // Computed in the body, once inputs_ and translations_ exist, so the getters have a valid look
    // even before attach.
    look_ = ConnectionButtonLook::of(inputs_, *translations_);
}

ConnectionButtonModel::~ConnectionButtonModel() = default;

void ConnectionButtonModel::attach(ProviderContainer& container, Confirm confirm) {
    // An empty function keeps the default dialog. The choice is made before following starts.
    if (confirm) {
        confirm_ = std::move(confirm);
    }
    attach(container);
}

void ConnectionButtonModel::onAttach(ProviderContainer&) {
    followTranslations([this](std::shared_ptr<const Translations> translations) {
        translations_ = std::move(translations);
        recompute();
    });
    follow(connectionNotifierProvider, [this](const auto& previous,
                                              const AsyncValue<ConnectionStatus>& next) {
        inputs_.state = next;
        // "Disconnect?" asks about a connection: once there is none (it was
        // lost meanwhile), the question no longer applies.
        const bool connected = next.isData() && next.value()->is<ConnectionStatus::Connected>();
        // Dismissing makes the waiting disconnectAction see a no, so it does not toggle a
        // connection that is already gone.
        if (!connected && confirmation_) {
            confirmation_->dismiss();
        }
        // The pending mark ends once the state moves on.
        const auto& status = next.value();
        // A first delivery, with no previous value, leaves the mark alone. So does a plain
        // Disconnected, the state a connect starts from; Disconnected ends the mark only when it
        // carries a connectionFailure. For example, Disconnected to Connecting clears it.
        if (previous && (next.hasError() ||
                         (status && (status->is<ConnectionStatus::Connected>() ||
                                     status->is<ConnectionStatus::Connecting>())) ||
                         (next.isData() && status && status->is<ConnectionStatus::Disconnected>() &&
                          status->connectionFailure()))) {
            inputs_.pending = false;
        }
        recompute();
    });
    follow(activeProxyNotifierProvider,
           [this](const auto&, const AsyncValue<tvcore::OutboundInfo>& next) {
               // Without an active outbound the delay falls back to 0, so a stale latency does not
               // stay in the look.
               inputs_.delay = next.value() ? next.value()->urltestdelay() : 0;
               recompute();
           });
    follow(ConfigOptions::enableWarp, [this](const auto&, const bool& next) {
        inputs_.enableWarp = next;
        recompute();
    });
    follow(ConfigOptions::warpDetourMode, [this](const auto&, const WarpDetourMode& next) {
        inputs_.warpDetourMode = next;
        recompute();
    });
}

void ConnectionButtonModel::recompute() {
    auto next = ConnectionButtonLook::of(inputs_, *translations_);
    // An input change that leaves the look equal sends no signal, which spares QML needless
    // updates.
    if (next == look_) {
        return;
    }
    look_ = std::move(next);
    emit lookChanged();
}

void ConnectionButtonModel::setPending(bool on) {
    if (inputs_.pending == on) {
        return;
    }
    inputs_.pending = on;
    look_ = ConnectionButtonLook::of(inputs_, *translations_);
    // Emitted without comparing looks, because pending() reads inputs_ directly and shares this
    // signal: its value has changed even when the look has not.
    emit lookChanged();
}

void ConnectionButtonModel::tap() {
    fireAndForget(tapAsync(), "ConnectionButton.onTap");
}

QCoro::Task<void> ConnectionButtonModel::tapAsync() {
    QPointer<ConnectionButtonModel> self(this);
    // The action is read once, at the tap; a look that changes during the wait does not redirect a
    // running action. Nothing after the co_await touches the model, which may be gone by then.
    switch (look_.action) {
        case ConnectionButtonLook::Action::connect:
            co_await connectAction(self);
            break;
        case ConnectionButtonLook::Action::disconnect:
            co_await disconnectAction(self);
            break;
        case ConnectionButtonLook::Action::none:
            break;
    }
}

QCoro::Task<void> ConnectionButtonModel::connectAction(QPointer<ConnectionButtonModel> self) {
    if (!self || !self->container()) {
        co_return;
    }
    // Set before the first wait, so the button reacts at once even when reverify is slow.
    self->setPending(true);
    // Each connect has its own timer; an older one may end a newer mark early.
    self->pendingTimers_.push_back(self->container()->scheduler().schedule(pendingLimit, [self] {
        if (self) {
            self->setPending(false);
        }
    }));
    auto link = self->container()->read(accountSessionLinkProvider);
    if (link) {
        co_await link->reverify();
    }
    // reverify may have outlasted the button or its container, so both are tested again.
    if (!self || !self->container()) {
        co_return;
    }
    // The service refused the session: the sign-out that follows must not
    // find a connection it did not see start.
    if (link && link->sessionEnded()) {
        // No toggle follows on this path, so no state change would end the mark before the timer
        // does.
        self->setPending(false);
        co_return;
    }
    std::exception_ptr failure;
    try {
        co_await self->container()->notifier(connectionNotifierProvider).toggleConnection();
    } catch (...) {
        // The exception is held until the mark is cleared, then rethrown to whoever awaits
        // tapAsync. On success the mark stays, to be ended by the connection follower or the
        // timer.
        failure = std::current_exception();
    }
    if (failure) {
        if (self) {
            self->setPending(false);
        }
        std::rethrow_exception(failure);
    }
}

QCoro::Task<void> ConnectionButtonModel::disconnectAction(QPointer<ConnectionButtonModel> self) {
    if (!self || !self->container()) {
        co_return;
    }
    // Held apart from self: once the user has agreed, the disconnect goes ahead even if the button
    // was destroyed meanwhile. Only the container must still exist.
    QPointer<ProviderContainer> container = self->container();
    const bool confirmed = co_await self->confirm_(*container);
    if (!confirmed || !container) {
        co_return;
    }
    co_await container->notifier(connectionNotifierProvider).toggleConnection();
}

}  // namespace velqor
