/*
 * Supplies the fixed texts and the QML component of the disconnect question, and ends it with the
 * user's choice.
 */
#pragma once

#include <QString>

#include "features/common/widget/DialogModel.h"

namespace velqor {

// "Disconnect?": Cancel (false) or Disconnect (true); a dismissal is false.
class DisconnectConfirmationDialogModel : public DialogModel {
    Q_OBJECT
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString message READ message CONSTANT)

  public:
    QString title() const { return QStringLiteral("Disconnect?"); }
    QString message() const { return QStringLiteral("Are you sure you want to disconnect?"); }

    QUrl componentUrl() const override {
        return QUrl(QStringLiteral(
            "qrc:/Velqor/App/features/home/widget/DisconnectConfirmationDialog.qml"));
    }

    // Both answers are plain bools, the one type confirmWithDialog accepts; an answer of another
    // type would read as no.
    Q_INVOKABLE void cancel() { finish(false); }
    Q_INVOKABLE void disconnect() { finish(true); }
};

}  // namespace velqor
