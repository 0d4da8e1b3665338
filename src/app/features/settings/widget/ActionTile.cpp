/*
 * Turns a row's tap or toggle into a call of the function its factory stored; a tile without the
 * matching function does nothing.
 */
#include "features/settings/widget/ActionTile.h"

namespace velqor {

ActionTile::ActionTile(QString kind, QString title, QString icon, QObject* parent)
    : PreferenceTile(std::move(kind), std::move(title), std::move(icon), parent) {}

ActionTile* ActionTile::makeSwitch(QString title, QString icon, OnToggle onToggle,
                                   QObject* parent) {
    auto* tile =
        new ActionTile(QStringLiteral("switch"), std::move(title), std::move(icon), parent);
    tile->onToggle_ = std::move(onToggle);
    return tile;
}

ActionTile* ActionTile::makeAction(QString kind, QString title, QString icon, OnTap onTap,
                                   QObject* parent) {
    auto* tile = new ActionTile(std::move(kind), std::move(title), std::move(icon), parent);
    tile->onTap_ = std::move(onTap);
    return tile;
}

QCoro::Task<void> ActionTile::onTap() {
    if (onTap_) {
        // The copy lives in the coroutine frame, so the function and its captures survive the
        // await even if the tile, and onTap_ with it, is deleted meanwhile. onToggle does the
        // same.
        auto action = onTap_;
        co_await action();
    }
}

QCoro::Task<void> ActionTile::onToggle(bool on) {
    if (onToggle_) {
        auto action = onToggle_;
        co_await action(on);
    }
}

}  // namespace velqor
