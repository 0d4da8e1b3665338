/*
 * Runs the window's life from start to quit: it restores the stored state, shows, hides or
 * minimises the window, saves its state and finally destroys it. build() has to come first,
 * because it fills the service pointers that the other methods use. It also stops the platform
 * from closing the window by itself, so a close request arrives in onWindowClose(). Whether a tray
 * is available decides if hiding really hides or only minimises. Slow quit steps are bounded by
 * time limits and cannot stop the sequence by failing.
 */
#include "features/window/notifier/WindowNotifier.h"

#include <QPointer>

#include "core/async/FireAndForget.h"
#include "core/async/WithTimeout.h"
#include "core/platform/PlatformRegistryProvider.h"
#include "core/state/ProviderContainer.h"
#include "features/connection/notifier/ConnectionNotifierProvider.h"
#include "features/window/data/WindowPreferences.h"
#include "features/window/model/WindowPlacement.h"
#include "features/window/notifier/WindowQuitActionsProvider.h"

namespace velqor {

namespace {
QString sizeText(const QSizeF& size) {
    return QStringLiteral("%1,%2").arg(size.width()).arg(size.height());
}
QString pointText(const QPointF& point) {
    return QStringLiteral("%1,%2").arg(point.x()).arg(point.y());
}

// Waits for one quit step at most `limit`; its failure or time-out becomes
// the warning `message`.
QCoro::Task<void> limitedStep(std::function<QCoro::Task<void>()> action,
                              std::chrono::milliseconds limit, TimerScheduler* scheduler,
                              QString message) {
    // Calling an empty function object would throw, so a step that nobody provided ends here.
    if (!action) {
        co_return;
    }
    std::optional<AnyError> failure;
    try {
        // A time-out comes back as an error value, while a failing action throws. Both end up in
        // `failure`, so the caller goes on to its next step either way.
        auto waited = co_await withTimeout(SharedTask<void>(action()), limit, *scheduler);
        if (!waited) {
            failure = AnyError::fromException(std::make_exception_ptr(waited.error()));
        }
    } catch (...) {
        failure = AnyError::fromCurrentException();
    }
    if (failure) {
        WindowNotifier::logger().warning(message, failure);
    }
}
}  // namespace

QCoro::Task<bool> WindowNotifier::build() {
    const Ref ref = this->ref();
    // The window and display services are required. The tray, link and termination services may be
    // missing; their pointers are then null and are tested before use.
    windowManager_ = requirePlatformService<platform::WindowManager>(ref, "window manager");
    displays_ = requirePlatformService<platform::DisplayGeometry>(ref, "display geometry");
    auto* registry = ref.read(platformRegistryProvider);
    tray_ = registry != nullptr ? registry->service<platform::TrayManager>() : nullptr;
    links_ = registry != nullptr ? registry->service<platform::DeepLinkService>() : nullptr;
    terminations_ =
        registry != nullptr ? registry->service<platform::TerminationSignals>() : nullptr;
    windowManager_->ensureInitialized();
    // The guard is up before the window can first be seen.
    if (!listening_) {
        windowManager_->addListener(this);
        listening_ = true;
    }
    windowManager_->setPreventClose(true);
    // The handlers are kept by services that may outlive this notifier, so they hold a guarded
    // pointer and do nothing once it is gone.
    QPointer<WindowNotifier> self(this);
    // Starting the application again brings this window back.
    if (links_) {
        links_->setRaiseHandler([self] {
            if (self) {
                logger().info(QStringLiteral("another start asked for the window"));
                self->showWindow();
            }
        });
    }
    // A request from outside to end (a desktop log-out, Ctrl+C) quits as
    // the tray's "Quit" does.
    if (terminations_) {
        terminations_->setHandler([self] {
            if (self) {
                logger().info(QStringLiteral("asked to end by a signal, quitting"));
                self->quit();
            }
        });
    }
    co_await initWindowState();
    co_return true;
}

// Undoes what build() set up in the shared services: each handler is replaced by an empty one and
// the listener is removed, so that no later event reaches a destroyed object.
WindowNotifier::~WindowNotifier() {
    if (links_) {
        links_->setRaiseHandler({});
    }
    if (terminations_) {
        terminations_->setHandler({});
    }
    if (windowManager_ && listening_) {
        windowManager_->removeListener(this);
    }
}

void WindowNotifier::onWindowClose() {
    // Hiding is what happens while closeHandlers_ is 0; with any other value this method leaves
    // the request alone.
    if (closeHandlers_ == 0) {
        fireOperation(hide());
    }
}

QCoro::Task<void> WindowNotifier::initWindowState() {
    const Ref ref = this->ref();
    auto manager = windowManager_;
    const bool maximized = ref.read(WindowPreferences::windowMaximized);
    logger().debug(QStringLiteral("window state. maximized: %1")
                       .arg(maximized ? QStringLiteral("true") : QStringLiteral("false")));
    const QSizeF size = ref.read(WindowPreferences::windowSize);
    logger().debug(QStringLiteral("window state. size: ") + sizeText(size));
    const std::optional<QPointF> position = ref.read(WindowPreferences::windowPosition);
    // The stored position counts only if the whole window, at its stored size, would fit on a
    // current display. With a missing or unusable position the window is centred.
    const bool usable = position && checkWindowVisivility(*position, size);
    logger().debug(QStringLiteral("window state. position: ") +
                   (usable ? pointText(*position) : QStringLiteral("centered")));
    const bool silentStart = ref.read(WindowPreferences::silentStart);
    logger().debug(QStringLiteral("window state. silent start: ") +
                   (silentStart ? QStringLiteral("Enabled") : QStringLiteral("Disabled")));

    // Size, position and the maximised state are applied before show(), so the window first
    // appears where it belongs. Maximising comes after the position, so that the normal geometry
    // is set first.
    manager->waitUntilReadyToShow(platform::WindowOptions{
        .size = size, .center = !usable, .minimumSize = WindowPlacement::minimumSize()});
    if (usable) {
        manager->setPosition(*position);
        logger().debug(QStringLiteral("restoring window to position: ") + pointText(*position));
    } else {
        logger().debug(QStringLiteral("no previous position found, centering window"));
    }
    if (maximized) {
        manager->maximize();
        logger().debug(QStringLiteral("restoring window to maximized state"));
    }
    if (silentStart) {
        logger().debug(QStringLiteral("silent start, remain hidden accessible via tray"));
        if (!trayAvailable()) {
            // Nothing could bring a hidden window back.
            manager->minimize();
        }
        co_return;
    }
    // Shown without asking for the focus, unlike the tray click, which passes true.
    co_await show(false);
    logger().debug(QStringLiteral("showing app window on start"));
}

bool WindowNotifier::checkWindowVisivility(const QPointF& position, const QSizeF& size) const {
    return WindowPlacement::isOnSomeDisplay(position, size, displays_->getAllDisplays());
}

QCoro::Task<void> WindowNotifier::saveWindowState() {
    QPointer<WindowNotifier> self(this);
    auto manager = windowManager_;
    ProviderContainer* container = &ref().container();
    // Only the flag is written while maximised, so the stored size and position remain those of
    // the normal window. A window of 868 by 668 that is maximised and saved still has 868,668
    // stored.
    if (manager->isMaximized()) {
        co_await container->notifier(WindowPreferences::windowMaximized).update(true);
        co_return;
    }
    // Size and position are both taken before the first wait, so the values written below belong
    // to the same moment even if the window moves meanwhile.
    const QSizeF size = manager->getSize();
    const std::optional<QPointF> position = manager->getPosition();
    co_await container->notifier(WindowPreferences::windowMaximized).update(false);
    // This notifier may be destroyed during a write. The remaining values are then not written,
    // and those already stored stay.
    if (!self) {
        co_return;
    }
    co_await container->notifier(WindowPreferences::windowSize).update(size);
    if (!self) {
        co_return;
    }
    // Where windows cannot be placed (Wayland) the stored position is kept.
    if (position) {
        co_await container->notifier(WindowPreferences::windowPosition).update(position);
    }
}

QCoro::Task<void> WindowNotifier::show(bool focus) {
    auto manager = windowManager_;
    manager->show();
    if (focus) {
        manager->focus();
    }
    // Takes back what hide() did, so the window has its taskbar entry again.
    manager->setSkipTaskbar(false);
    co_return;
}

QCoro::Task<void> WindowNotifier::hide() {
    auto manager = windowManager_;
    // Without a tray a hidden window could not be reached again, so it is minimised and keeps its
    // taskbar entry.
    if (!trayAvailable()) {
        manager->minimize();
        co_return;
    }
    manager->hide();
    manager->setSkipTaskbar(true);
    co_return;
}

QCoro::Task<void> WindowNotifier::showOrHide() {
    QPointer<WindowNotifier> self(this);
    // Only visibility counts, not focus: a visible window is hidden even when another one is
    // active.
    if (windowManager_->isVisible()) {
        co_await hide();
    } else {
        co_await show(true);
    }
}

QCoro::Task<void> WindowNotifier::exit() {
    // Everything the sequence needs is copied to locals before the first wait, so it does not
    // depend on this notifier's members while a step is running.
    ProviderContainer* container = &ref().container();
    const WindowQuitActions actions = container->read(windowQuitActionsProvider);
    TimerScheduler* scheduler = &container->scheduler();
    auto manager = windowManager_;
    auto tray = tray_;
    // The connection is ended before the helper is stopped. Each step has its own limit, so the
    // two together are waited for no longer than kAbortConnectionLimit plus kHelperShutdownLimit.
    co_await limitedStep(actions.abortConnection, kAbortConnectionLimit, scheduler,
                         QStringLiteral("error aborting connection on quit"));
    co_await limitedStep(actions.shutdownHelper, kHelperShutdownLimit, scheduler,
                         QStringLiteral("error stopping the tunnel helper on quit"));
    // The tray goes before the window, so that its icon cannot be clicked for a window that no
    // longer exists.
    if (tray) {
        tray->destroy();
    }
    manager->destroy();
}

QCoro::Task<void> WindowNotifier::abortConnectionOf(ProviderContainer& container) {
    // Without an existing connection notifier there is no connection to abort, and asking with
    // exists() avoids creating one just for that.
    if (!container.exists(connectionNotifierProvider)) {
        co_return;
    }
    const WindowQuitActions actions = container.read(windowQuitActionsProvider);
    // Runs the same bounded step as exit(), but leaves the helper, the tray and the window as they
    // are.
    co_await limitedStep(actions.abortConnection, kAbortConnectionLimit, &container.scheduler(),
                         QStringLiteral("error aborting connection on sign-out"));
}

// Lets callers that are not coroutines, such as onWindowClose(), start an operation without
// waiting for it.
void WindowNotifier::fireOperation(QCoro::Task<void> task) {
    fireAndForget(std::move(task), "window operation");
}

}  // namespace velqor
