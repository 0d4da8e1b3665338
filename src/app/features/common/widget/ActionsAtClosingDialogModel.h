#pragma once

#include "features/common/widget/DialogModel.h"
#include "features/window/model/ActionsAtClosing.h"

namespace velqor {

// "Action at closing": one radio row per action (ask, hide, exit), the
// stored one marked; choosing another closes with it, the marked one does
// nothing. No buttons.
class ActionsAtClosingDialogModel : public DialogModel {
    Q_OBJECT
    // 0 ask, 1 hide, 2 exit.
    Q_PROPERTY(int selectedIndex READ selectedIndex CONSTANT)

  public:
    explicit ActionsAtClosingDialogModel(ActionsAtClosing selected) : selected_(selected) {}

    int selectedIndex() const { return static_cast<int>(selected_); }

    QUrl componentUrl() const override {
        return QUrl(
            QStringLiteral("qrc:/Velqor/App/features/common/widget/ActionsAtClosingDialog.qml"));
    }

    Q_INVOKABLE void choose(int index) {
        if (index < 0 || index > static_cast<int>(ActionsAtClosing::exit) ||
            index == selectedIndex()) {
            return;
        }
        finish(static_cast<ActionsAtClosing>(index));
    }

  private:
    ActionsAtClosing selected_;
};

}  // namespace velqor
