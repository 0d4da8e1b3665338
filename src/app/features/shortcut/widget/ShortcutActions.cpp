/*
 * Turns window shortcuts into calls on the notifiers of one container, which is found when QML has
 * finished creating the object or is handed in through attach(). Until one is known, and again
 * once it has been destroyed, the actions that need it do nothing. Hiding and pasting are started
 * without waiting for them to end.
 */
#include "features/shortcut/widget/ShortcutActions.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QQuickItem>

#include "core/async/FireAndForget.h"
#include "core/platform/PlatformClipboard.h"
#include "core/router/AppRouterProvider.h"
#include "core/router/RootNavKey.h"
#include "core/state/ProviderContainer.h"
#include "features/common/notifier/BottomSheetsNotifier.h"
#include "features/window/notifier/WindowNotifierProvider.h"

namespace velqor {

ShortcutActions::ShortcutActions(QObject* parent) : QObject(parent) {}

void ShortcutActions::componentComplete() {
    if (auto* container = ProviderContainer::of(this)) {
        attach(*container);
    }
}

void ShortcutActions::attach(ProviderContainer& container) {
    container_ = &container;
}

void ShortcutActions::closeWindow() {
    if (container_) {
        fireAndForget(container_->notifier(windowNotifierProvider).hide(), "hide shortcut");
    }
}

void ShortcutActions::back() {
    if (container_) {
        container_->notifier(appRouterProvider).back();
    }
}

void ShortcutActions::paste() {
    if (!container_ || !container_->notifier(rootNavKeyProvider).hasElement()) {
        return;
    }
    fireAndForget(showAddProfileSheet(container_, clipboardTextOrEmpty(*container_)),
                  "paste shortcut");
}

void ShortcutActions::activate(QQuickItem* focused) {
    // The class is matched by its name at run time, which covers every control derived from it. A
    // null or disabled item gets no events.
    if (!focused || !focused->inherits("QQuickAbstractButton") || !focused->isEnabled()) {
        return;
    }
    // Handling the press may delete the control, so this pointer tells whether the release still
    // has a receiver.
    QPointer<QQuickItem> target(focused);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QCoreApplication::sendEvent(target, &press);
    if (target) {
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
        QCoreApplication::sendEvent(target, &release);
    }
}

}  // namespace velqor
