/*
 * Keeps one tray icon with its context menu and passes clicks and menu choices on to the
 * registered listeners. The icon object is made on demand by whichever setter comes first, but
 * becomes visible only through setIcon. The icon merely points at the menu, which this class owns,
 * so replacing or destroying the menu has to follow a set order. Listeners are borrowed pointers:
 * they survive destroy(), and each must be removed before it dies.
 */
#include "platform/tray/QtTrayManager.h"

#include <QCursor>
#include <QIcon>
#include <QImageReader>
#include <QMenu>
#include <QSystemTrayIcon>
#include <algorithm>

namespace velqor::platform {

QtTrayManager::QtTrayManager() = default;

QtTrayManager::~QtTrayManager() {
    destroy();
}

bool QtTrayManager::isAvailable() const {
    return QSystemTrayIcon::isSystemTrayAvailable();
}

bool QtTrayManager::hasIcon() const {
    return icon_ != nullptr;
}

// Makes the icon at most once until destroy(), without showing it. Activations other than Trigger
// and Context, such as a double or middle click, are not passed on.
void QtTrayManager::ensureIcon() {
    if (icon_) {
        return;
    }
    icon_ = std::make_unique<QSystemTrayIcon>();
    QObject::connect(icon_.get(), &QSystemTrayIcon::activated, icon_.get(),
                     [this](QSystemTrayIcon::ActivationReason reason) {
                         if (reason == QSystemTrayIcon::Trigger) {
                             notify([](TrayListener* l) { l->onTrayIconMouseDown(); });
                         } else if (reason == QSystemTrayIcon::Context) {
                             notify([](TrayListener* l) { l->onTrayIconRightMouseDown(); });
                         }
                     });
    if (menu_) {
        icon_->setContextMenu(menu_.get());
    }
}

tl::expected<void, QString> QtTrayManager::setIcon(const QString& path) {
    // Read before the icon is touched, so a bad file leaves the present icon as it was.
    QImageReader reader(path);
    const QImage image = reader.read();
    if (image.isNull()) {
        return tl::make_unexpected(
            QStringLiteral("cannot read the tray image %1: %2").arg(path, reader.errorString()));
    }
    ensureIcon();
    icon_->setIcon(QIcon(QPixmap::fromImage(image)));
    icon_->show();
    return {};
}

tl::expected<void, QString> QtTrayManager::setToolTip(const QString& text) {
    ensureIcon();
    icon_->setToolTip(text);
    return {};
}

void QtTrayManager::fillMenu(QMenu& menu, const std::vector<TrayMenuItem>& items) {
    for (const auto& item : items) {
        switch (item.type) {
            case TrayMenuItem::Type::separator:
                menu.addSeparator();
                break;
            case TrayMenuItem::Type::submenu: {
                QMenu* sub = menu.addMenu(item.label);
                if (!item.iconPath.isEmpty()) {
                    sub->setIcon(QIcon(item.iconPath));
                }
                sub->setEnabled(!item.disabled);
                // Nested menus are filled depth first; each is a child of its parent menu and is
                // deleted with it.
                fillMenu(*sub, item.submenu);
                break;
            }
            case TrayMenuItem::Type::normal:
            case TrayMenuItem::Type::checkbox: {
                QAction* action = menu.addAction(item.label);
                if (!item.iconPath.isEmpty()) {
                    action->setIcon(QIcon(item.iconPath));
                }
                action->setEnabled(!item.disabled);
                if (item.type == TrayMenuItem::Type::checkbox) {
                    action->setCheckable(true);
                    action->setChecked(item.checked);
                }
                // The item is captured by copy because the caller's vector may be gone when the
                // user clicks. For a checkbox the copy keeps the checked value the menu was built
                // with, while Qt toggles the action itself.
                QObject::connect(action, &QAction::triggered, action, [this, item] {
                    notify([&item](TrayListener* l) { l->onTrayMenuItemClick(item); });
                });
                break;
            }
        }
    }
}

tl::expected<void, QString> QtTrayManager::setContextMenu(const std::vector<TrayMenuItem>& items) {
    auto menu = std::make_unique<QMenu>();
    fillMenu(*menu, items);
    ensureIcon();
    // The icon gets the new menu before the old one is given up, so it is not left pointing at a
    // deleted menu.
    icon_->setContextMenu(menu.get());
    // The old menu may be emitting the choice that led here: it goes once
    // control is back in the event loop.
    if (menu_) {
        // Released first, since assigning to menu_ while it still owned the old menu would delete
        // that at once.
        menu_.release()->deleteLater();
    }
    menu_ = std::move(menu);
    return {};
}

void QtTrayManager::popUpContextMenu() {
    // Hosts that show the menu themselves have it open already.
    if (menu_ && !menu_->isVisible()) {
        menu_->popup(QCursor::pos());
    }
}

void QtTrayManager::showMessage(const QString& title, const QString& message) {
    if (icon_ && icon_->isVisible()) {
        icon_->showMessage(title, message, QSystemTrayIcon::Warning);
    }
}

void QtTrayManager::addListener(TrayListener* listener) {
    // A listener added twice is kept once, so it hears of each event a single time.
    if (listener && std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end()) {
        listeners_.push_back(listener);
    }
}

void QtTrayManager::removeListener(TrayListener* listener) {
    listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), listener), listeners_.end());
}

void QtTrayManager::destroy() {
    if (icon_) {
        // The icon goes before the menu it points at. Calling this again does nothing, and a later
        // setter starts with a new icon and the same listeners.
        icon_->hide();
        icon_.reset();
    }
    menu_.reset();
}

// Walks a copy of the list but checks each entry against the live one. With A and B registered, if
// A removes B, B is skipped and its pointer is not used; if A adds C, C is first called at the
// next event.
template <typename F>
void QtTrayManager::notify(F callback) {
    // A listener may add or remove listeners while it runs.
    const auto listeners = listeners_;
    for (auto* listener : listeners) {
        if (std::find(listeners_.begin(), listeners_.end(), listener) != listeners_.end()) {
            callback(listener);
        }
    }
}

}  // namespace velqor::platform
