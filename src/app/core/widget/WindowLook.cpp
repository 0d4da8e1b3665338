#include "core/widget/WindowLook.h"

#include <QFont>
#include <QGuiApplication>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlProperty>
#include <QQuickWindow>

namespace velqor {

namespace {

// Material.Light and Material.Dark.
constexpr int kMaterialLight = 0;
constexpr int kMaterialDark = 1;

// Writes an attached property ("Material.theme", "LayoutMirroring.enabled")
// of `target`, resolving the attaching type through the imports of
// `context`.
void writeAttached(QObject* target, const char* name, const QVariant& value, QQmlContext* context) {
    QQmlProperty property(target, QString::fromLatin1(name), context);
    if (property.isValid()) {
        property.write(value);
    }
}

}  // namespace

WindowLook::WindowLook(QQuickItem* parent) : QQuickItem(parent) {}

void WindowLook::setOverlay(QQuickItem* overlay) {
    if (overlay_ == overlay) {
        return;
    }
    disconnect(overlayChildren_);
    overlay_ = overlay;
    if (overlay_) {
        overlayChildren_ =
            connect(overlay_, &QQuickItem::childrenChanged, this, &WindowLook::applyToPopups);
    }
    refresh();
}

template <typename T>
void WindowLook::assign(T& field, const T& value) {
    if (field != value) {
        field = value;
        refresh();
    }
}

void WindowLook::setDark(bool dark) {
    assign(dark_, dark);
}

void WindowLook::setPrimary(const QColor& color) {
    assign(primary_, color);
}

void WindowLook::setAccent(const QColor& color) {
    assign(accent_, color);
}

void WindowLook::setBackground(const QColor& color) {
    assign(background_, color);
}

void WindowLook::setForeground(const QColor& color) {
    assign(foreground_, color);
}

void WindowLook::setPopupBackground(const QColor& color) {
    assign(popupBackground_, color);
}

void WindowLook::setToolTipBackground(const QColor& color) {
    assign(toolTipBackground_, color);
}

void WindowLook::setToolTipForeground(const QColor& color) {
    assign(toolTipForeground_, color);
}

void WindowLook::setFontFamily(const QString& family) {
    assign(fontFamily_, family);
}

void WindowLook::setRightToLeft(bool rightToLeft) {
    assign(rightToLeft_, rightToLeft);
}

void WindowLook::componentComplete() {
    QQuickItem::componentComplete();
    refresh();
}

void WindowLook::itemChange(ItemChange change, const ItemChangeData& value) {
    QQuickItem::itemChange(change, value);
    // Leaving the window (it is being torn down) touches nothing.
    if (change == ItemSceneChange && value.window) {
        refresh();
    }
}

void WindowLook::refresh() {
    emit changed();
    if (!isComponentComplete()) {
        return;
    }
    applyToWindow();
    applyToPopups();
}

void WindowLook::applyToWindow() {
    QQuickWindow* target = window();
    QQmlContext* context = qmlContext(this);
    if (!target || !context) {
        return;
    }
    writeAttached(target, "Material.theme", dark_ ? kMaterialDark : kMaterialLight, context);
    if (primary_.isValid()) {
        writeAttached(target, "Material.primary", primary_, context);
    }
    if (accent_.isValid()) {
        writeAttached(target, "Material.accent", accent_, context);
    }
    if (background_.isValid()) {
        writeAttached(target, "Material.background", background_, context);
    }
    if (foreground_.isValid()) {
        writeAttached(target, "Material.foreground", foreground_, context);
    }
}

void WindowLook::applyToPopups() {
    if (!overlay_ || !isComponentComplete() || !window() || overlay_->window() != window()) {
        return;
    }
    const auto children = overlay_->childItems();
    for (QQuickItem* child : children) {
        // A popup's own item is a control (it has a font); the dimming
        // barriers beside it are plain items.
        if (child->inherits("QQuickControl")) {
            applyToPopup(child);
        }
    }
}

void WindowLook::applyToPopup(QQuickItem* popupItem) {
    QFont font = popupItem->property("font").value<QFont>();
    font.setFamily(fontFamily_.isEmpty() ? QGuiApplication::font().family() : fontFamily_);
    // Labels keep their letter case (the style would upper-case buttons).
    font.setCapitalization(QFont::MixedCase);
    if (popupItem->property("font").value<QFont>() != font ||
        popupItem->property("font").value<QFont>().resolveMask() != font.resolveMask()) {
        popupItem->setProperty("font", font);
    }
    if (QQmlContext* context = qmlContext(this)) {
        writeAttached(popupItem, "LayoutMirroring.enabled", rightToLeft_, context);
        writeAttached(popupItem, "LayoutMirroring.childrenInherit", true, context);
        // Dialogs, menus, sheets and the drawer draw their panel in the
        // style colour of the popup itself (the item's owner), which follows
        // its background. A tool tip draws its box in that colour too: its
        // own colours, or it would be the page's colour over the page.
        QObject* popup = popupItem->parent();
        if (popup == nullptr || !popup->inherits("QQuickPopup")) {
            return;
        }
        const bool toolTip = popup->inherits("QQuickToolTip");
        const QColor panel = toolTip && toolTipBackground_.isValid() ? toolTipBackground_
                             : popupBackground_.isValid()            ? popupBackground_
                                                                     : background_;
        if (panel.isValid()) {
            writeAttached(popup, "Material.background", panel, context);
        }
        if (toolTip && toolTipForeground_.isValid()) {
            writeAttached(popup, "Material.foreground", toolTipForeground_, context);
        }
    }
}

}  // namespace velqor
