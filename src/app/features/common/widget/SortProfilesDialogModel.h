#pragma once

#include <QPointer>

#include "core/async/Subscription.h"
#include "features/common/widget/DialogModel.h"
#include "features/profile/model/ProfilesSortOrder.h"

namespace velqor {

class ProviderContainer;

// "Sort by": one row per key (last update, name), the current key's row
// highlighted with a direction arrow. Tapping the current row flips the
// direction, tapping the other row makes it the key, and either closes the
// dialog; the arrow flips the direction and leaves it open. It follows the
// profile sort holder (kept alive while the dialog is open); otherwise it
// closes by a click outside or Escape.
class SortProfilesDialogModel : public DialogModel {
    Q_OBJECT
    // 0 last update, 1 name.
    Q_PROPERTY(int sortIndex READ sortIndex NOTIFY orderChanged)
    Q_PROPERTY(bool descending READ descending NOTIFY orderChanged)
    // "ascending" or "descending": the arrow's accessible name.
    Q_PROPERTY(QString directionName READ directionName NOTIFY orderChanged)

  public:
    explicit SortProfilesDialogModel(ProviderContainer& container);

    const ProfilesSortOrder& order() const { return order_; }
    int sortIndex() const { return static_cast<int>(order_.by); }
    bool descending() const { return order_.mode == SortMode::descending; }
    QString directionName() const { return enumName(order_.mode); }

    QUrl componentUrl() const override {
        return QUrl(
            QStringLiteral("qrc:/Velqor/App/features/common/widget/SortProfilesDialog.qml"));
    }

    // The row of a key (0 last update, 1 name); closes the dialog.
    Q_INVOKABLE void tapRow(int index);
    // The current key's arrow.
    Q_INVOKABLE void tapArrow();

  signals:
    void orderChanged();

  private:
    QPointer<ProviderContainer> container_;
    Subscription subscription_;
    ProfilesSortOrder order_;
};

}  // namespace velqor
