/*
 * Flattens a tree of menu items into nested maps for QML while collecting the plain entries'
 * actions in one list. An entry's id is its index in that list, so the maps and the actions must
 * be rebuilt together.
 */
#include "core/widget/AdaptiveMenuModel.h"

#include <QVariantMap>

namespace velqor {

AdaptiveMenuModel::AdaptiveMenuModel(QObject* parent) : QObject(parent) {}

void AdaptiveMenuModel::setItems(QList<AdaptiveMenuItem> items) {
    // build only appends, so without this the new ids would start after the old actions.
    actions_.clear();
    entries_ = build(items);
    emit entriesChanged();
}

QVariantList AdaptiveMenuModel::build(const QList<AdaptiveMenuItem>& items) {
    QVariantList out;
    for (const auto& item : items) {
        QVariantMap entry;
        entry.insert(QStringLiteral("title"), item.title());
        entry.insert(QStringLiteral("icon"), item.icon().value_or(QString()));
        entry.insert(QStringLiteral("submenu"), item.isSubmenu());
        if (item.isSubmenu()) {
            entry.insert(QStringLiteral("enabled"), true);
            // The recursion shares the action list, keeping ids unique across levels: A, a submenu
            // of B and C, then D get 0, 1, 2, 3.
            entry.insert(QStringLiteral("entries"), build(*item.subItems()));
            // A negative id makes activate return at once.
            entry.insert(QStringLiteral("id"), -1);
        } else {
            entry.insert(QStringLiteral("enabled"), item.onTap() != nullptr);
            entry.insert(QStringLiteral("entries"), QVariantList());
            entry.insert(QStringLiteral("id"), static_cast<int>(actions_.size()));
            actions_.push_back(item.onTap());
        }
        out << entry;
    }
    return out;
}

void AdaptiveMenuModel::activate(int id) const {
    if (id < 0 || id >= static_cast<int>(actions_.size())) {
        return;
    }
    if (const auto& action = actions_[static_cast<std::size_t>(id)]; action && *action) {
        (*action)();
    }
}

}  // namespace velqor
