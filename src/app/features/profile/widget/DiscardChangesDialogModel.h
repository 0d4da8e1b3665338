#pragma once

#include <QString>

#include "features/common/widget/DialogModel.h"

namespace velqor {

// "Discard changes?", asked when the user leaves a page with unsaved edits:
// Keep editing (false) or Discard (true); a dismissal keeps editing.
class DiscardChangesDialogModel : public DialogModel {
    Q_OBJECT
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString message READ message CONSTANT)

  public:
    QString title() const { return QStringLiteral("Discard changes?"); }
    QString message() const {
        return QStringLiteral("Your changes to this profile have not been saved.");
    }

    QUrl componentUrl() const override {
        return QUrl(
            QStringLiteral("qrc:/Velqor/App/features/profile/widget/DiscardChangesDialog.qml"));
    }

    Q_INVOKABLE void keepEditing() { finish(false); }
    Q_INVOKABLE void discard() { finish(true); }
};

}  // namespace velqor
