/*
 * Drives one host window through QWindow and turns that window's events into listener callbacks.
 * Commands from the application act on the window directly, while an event filter installed in the
 * constructor watches close, move, resize, focus and state events and passes them to notify(). A
 * shared flag, readyToShow_, ties the launch hook to the application: until waitUntilReadyToShow()
 * or show() has set it, onWindowOrdered() hides the window again. The window is held by a guarded
 * pointer and is not owned, so each method copes with a window that has already been destroyed.
 */
#include "platform/window/QtWindowManager.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <cmath>

namespace velqor::platform {

namespace {
// Rounds up so that a fractional size never comes out smaller than asked: 800.2 x 600 becomes 801
// x 600.
QSize roundedUp(const QSizeF& size) {
    return QSize(static_cast<int>(std::ceil(size.width())),
                 static_cast<int>(std::ceil(size.height())));
}
}  // namespace

// The "wayland" prefix also matches variants such as "wayland-egl". After construction quit_ holds
// a callable unless an exception was thrown, so destroy() can call it without a check.
QtWindowManager::QtWindowManager(QWindow* window, Options options)
    : window_(window),
      canPlace_(options.canPlaceWindows.value_or(
          !QGuiApplication::platformName().startsWith(QLatin1String("wayland")))),
      quit_(options.quit ? std::move(options.quit) : [] { QCoreApplication::quit(); }) {
    if (window_) {
        // Starts from the real state, so that a window already maximised does not report a
        // maximise on its first state change.
        wasMaximized_ = window_->windowStates().testFlag(Qt::WindowMaximized);
        window_->installEventFilter(this);
    }
}

QtWindowManager::~QtWindowManager() {
    if (window_) {
        window_->removeEventFilter(this);
    }
}

void QtWindowManager::ensureInitialized() {
    // The window exists with the host; there is nothing to wait for.
}

void QtWindowManager::waitUntilReadyToShow(const WindowOptions& options) {
    readyToShow_ = true;
    if (!window_) {
        return;
    }
    // The minimum goes first because the resize below reads it back: a size of 300 x 200 with a
    // minimum of 400 x 150 gives 400 x 200. A default QSizeF is invalid and leaves the current
    // value alone.
    if (options.minimumSize.isValid()) {
        window_->setMinimumSize(roundedUp(options.minimumSize));
    }
    if (options.size.isValid()) {
        window_->resize(roundedUp(options.size).expandedTo(window_->minimumSize()));
    }
    if (options.center && canPlace_) {
        // The window's own screen is preferred and the primary one is the fallback. An 800 x 600
        // window in an available area of 1920 x 1040 at the origin lands at (560, 220).
        QScreen* screen = window_->screen() ? window_->screen() : QGuiApplication::primaryScreen();
        if (screen) {
            QRect frame(QPoint(), window_->size());
            frame.moveCenter(screen->availableGeometry().center());
            window_->setFramePosition(frame.topLeft());
        }
    }
}

void QtWindowManager::setPosition(const QPointF& position) {
    if (window_ && canPlace_) {
        window_->setFramePosition(position.toPoint());
    }
}

std::optional<QPointF> QtWindowManager::getPosition() const {
    if (!window_ || !canPlace_) {
        return std::nullopt;
    }
    return QPointF(window_->framePosition());
}

QSizeF QtWindowManager::getSize() const {
    return window_ ? QSizeF(window_->size()) : QSizeF();
}

void QtWindowManager::maximize() {
    if (window_) {
        // A hidden window keeps the state and is shown maximised later.
        window_->setWindowStates((window_->windowStates() & ~Qt::WindowMinimized) |
                                 Qt::WindowMaximized);
    }
}

bool QtWindowManager::isMaximized() const {
    return window_ && window_->windowStates().testFlag(Qt::WindowMaximized);
}

void QtWindowManager::minimize() {
    if (!window_) {
        return;
    }
    // The other state bits are kept, so a maximised window is still marked maximised while it is
    // minimised.
    window_->setWindowStates(window_->windowStates() | Qt::WindowMinimized);
    if (!window_->isVisible()) {
        // Qt's internal property for showing a window without activating it; it has to be set
        // before the window becomes visible.
        window_->setProperty("_q_showWithoutActivating", true);
        window_->setVisible(true);
    }
}

void QtWindowManager::show() {
    if (!window_) {
        return;
    }
    // Set before the window is shown, or onWindowOrdered() would queue a hide for it.
    readyToShow_ = true;
    window_->setProperty("_q_showWithoutActivating", true);
    if (window_->windowStates().testFlag(Qt::WindowMinimized)) {
        window_->setWindowStates(window_->windowStates() & ~Qt::WindowMinimized);
    }
    window_->setVisible(true);
}

void QtWindowManager::focus() {
    if (window_) {
        window_->raise();
        window_->requestActivate();
    }
}

void QtWindowManager::hide() {
    if (window_) {
        window_->hide();
    }
}

// QWindow still counts a minimised window as visible, hence the second test.
bool QtWindowManager::isVisible() const {
    return window_ && window_->isVisible() &&
           !window_->windowStates().testFlag(Qt::WindowMinimized);
}

void QtWindowManager::setSkipTaskbar(bool skip) {
    // A hidden window has no task-bar entry on Linux desktops and a shown one
    // always has; there is no separate switch to turn.
    Q_UNUSED(skip);
}

void QtWindowManager::setPreventClose(bool prevent) {
    preventClose_ = prevent;
}

void QtWindowManager::destroy() {
    // Cleared first, since eventFilter() would otherwise swallow the close event and keep the
    // window open.
    preventClose_ = false;
    if (window_) {
        window_->close();
    }
    quit_();
}

// Null and duplicates are ignored, so a listener gets one callback per event. The pointers are not
// owned: a listener must be removed before it is destroyed.
void QtWindowManager::addListener(WindowListener* listener) {
    if (listener && std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end()) {
        listeners_.push_back(listener);
    }
}

void QtWindowManager::removeListener(WindowListener* listener) {
    listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), listener), listeners_.end());
}

void QtWindowManager::onWindowOrdered(QWindow* window) {
    if (readyToShow_ || window != window_ || !window->isVisible()) {
        return;
    }
    // Shown before the application prepared it: hide it again once the show
    // has been handled.
    QPointer<QWindow> target(window);
    // The flag is tested again when the queued call runs, because the application may have
    // prepared the window in between. The hide may itself be reported here, but the visibility
    // test above then stops it from repeating.
    QMetaObject::invokeMethod(
        this,
        [this, target] {
            if (target && !readyToShow_) {
                target->hide();
            }
        },
        Qt::QueuedConnection);
}

bool QtWindowManager::eventFilter(QObject* watched, QEvent* event) {
    if (watched != window_) {
        return QObject::eventFilter(watched, event);
    }
    switch (event->type()) {
        case QEvent::Close:
            if (preventClose_) {
                event->ignore();
                notify(&WindowListener::onWindowClose);
                // Returning true ends the delivery, so the window does not handle the close
                // itself. The other events are passed on after the listeners have run.
                return true;
            }
            break;
        case QEvent::Move:
            notify(&WindowListener::onWindowMoved);
            break;
        case QEvent::Resize:
            notify(&WindowListener::onWindowResized);
            break;
        case QEvent::FocusIn:
            notify(&WindowListener::onWindowFocus);
            break;
        case QEvent::WindowStateChange: {
            const bool maximized = window_->windowStates().testFlag(Qt::WindowMaximized);
            // This event also comes for minimising and full screen, so only a change of the
            // maximised bit is reported. The new value is stored before notify(), so a listener
            // that changes the state again is compared with the current one.
            if (maximized != wasMaximized_) {
                wasMaximized_ = maximized;
                notify(maximized ? &WindowListener::onWindowMaximize
                                 : &WindowListener::onWindowUnmaximize);
            }
            break;
        }
        default:
            break;
    }
    return QObject::eventFilter(watched, event);
}

void QtWindowManager::notify(void (WindowListener::*callback)()) {
    // A listener may add or remove listeners while it runs.
    const auto listeners = listeners_;
    // Walks the copy but checks the live list before each call: if the first listener removes the
    // second, the second is skipped, as its pointer may no longer be valid. One added meanwhile is
    // first called at the next event.
    for (auto* listener : listeners) {
        if (std::find(listeners_.begin(), listeners_.end(), listener) != listeners_.end()) {
            (listener->*callback)();
        }
    }
}

}  // namespace velqor::platform
