#pragma once

#include <functional>

#include "features/settings/widget/PreferenceTile.h"

namespace velqor {

// A row whose tap or toggle runs a given operation: a switch bound by its
// page, an action row, or a link row with a chevron. The operation must not
// touch the tile after its first await (the page may go away meanwhile).
class ActionTile : public PreferenceTile {
    Q_OBJECT

  public:
    using OnTap = std::function<QCoro::Task<void>()>;
    using OnToggle = std::function<QCoro::Task<void>(bool)>;

    // A switch.
    static ActionTile* makeSwitch(QString title, QString icon, OnToggle onToggle, QObject* parent);
    // An action row ("action") or a row leading elsewhere ("link").
    static ActionTile* makeAction(QString kind, QString title, QString icon, OnTap onTap,
                                  QObject* parent);

  protected:
    QCoro::Task<void> onTap() override;
    QCoro::Task<void> onToggle(bool on) override;

  private:
    ActionTile(QString kind, QString title, QString icon, QObject* parent);

    OnTap onTap_;
    OnToggle onToggle_;
};

}  // namespace velqor
