/*
 * Connects the window's events to the window controller for as long as the root view exists.
 * Construction registers a listener and raises the controller's count of close handlers, which
 * stops the controller from hiding the window on its own; destruction undoes both. Moves and
 * resizes start a geometry save, while a close request runs a coroutine that hides, quits or asks.
 */
#include "features/window/widget/WindowWrapper.h"

#include "core/async/FireAndForget.h"
#include "core/state/ProviderContainer.h"
#include "features/window/data/WindowPreferences.h"
#include "features/window/notifier/WindowClosingPresenterProvider.h"
#include "features/window/notifier/WindowNotifierProvider.h"

namespace velqor {

WindowWrapper::WindowWrapper(ProviderContainer& container, std::function<bool()> hasContent,
                             QObject* parent)
    : QObject(parent),
      container_(container),
      notifier_(&container.notifier(windowNotifierProvider)),
      hasContent_(std::move(hasContent)) {
    if (auto* manager = notifier_->windowManager()) {
        manager->addListener(this);
    }
    // Counted even when there is no window manager to listen to, because the destructor lowers the
    // count whenever the controller still exists.
    notifier_->takeOverCloseRequests();
}

WindowWrapper::~WindowWrapper() {
    if (notifier_) {
        notifier_->releaseCloseRequests();
        if (notifier_->windowManager()) {
            notifier_->windowManager()->removeListener(this);
        }
    }
}

void WindowWrapper::onFirstFrame() {
    if (notifier_ && notifier_->windowManager()) {
        notifier_->windowManager()->setPreventClose(true);
    }
}

void WindowWrapper::onWindowClose() {
    fireAndForget(handleClose(), "window close");
}

void WindowWrapper::save() {
    if (notifier_) {
        fireAndForget(notifier_->saveWindowState(), "window geometry");
    }
}

QCoro::Task<void> WindowWrapper::handleClose() {
    QPointer<WindowWrapper> self(this);
    QPointer<WindowNotifier> notifier = notifier_;
    if (!notifier) {
        co_return;
    }
    // Without content on screen the stored close action is not even read: the window just hides.
    if (!hasContent_ || !hasContent_()) {
        co_await notifier->hide();
        co_return;
    }
    switch (container_.read(WindowPreferences::actionAtClose)) {
        case ActionsAtClosing::exit:
            co_await notifier->exit();
            co_return;
        case ActionsAtClosing::hide:
            co_await notifier->hide();
            co_return;
        case ActionsAtClosing::ask:
            break;
    }
    // A second close request while the dialog is open ends here, so dialogs never stack.
    if (closingDialogShown_) {
        co_return;
    }
    const WindowClosingPresenter presenter = container_.read(windowClosingPresenterProvider);
    if (!presenter) {
        co_await notifier->exit();
        co_return;
    }
    // Set before the await, since further close requests can arrive while the presenter is
    // suspended.
    closingDialogShown_ = true;
    ProviderContainer* container = &container_;
    co_await presenter(container);
    // The wrapper may be destroyed while the dialog is open, so the flag is reset only through the
    // guarded pointer.
    if (self) {
        self->closingDialogShown_ = false;
    }
}

}  // namespace velqor
