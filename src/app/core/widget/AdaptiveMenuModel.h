#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QVariantList>
#include <vector>

#include "core/widget/AdaptiveMenuItem.h"

namespace velqor {

// The entries of an AdaptiveMenu, for QML. `entries` is a list of maps, one
// per item in order: title, icon (empty for none), enabled, submenu (bool),
// entries (the sub-items', for a submenu) and id; choosing an entry calls
// activate(id), which runs that item's action.
class AdaptiveMenuModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made in C++ with the menu's items")
    Q_PROPERTY(QVariantList entries READ entries NOTIFY entriesChanged)

  public:
    explicit AdaptiveMenuModel(QObject* parent = nullptr);

    void setItems(QList<AdaptiveMenuItem> items);
    QVariantList entries() const { return entries_; }

    // Runs the action of the entry `id`; nothing for an entry without one.
    Q_INVOKABLE void activate(int id) const;

  signals:
    void entriesChanged();

  private:
    QVariantList build(const QList<AdaptiveMenuItem>& items);

    QVariantList entries_;
    std::vector<AdaptiveMenuItem::Action> actions_;
};

}  // namespace velqor
