/*
 * Holds a fixed question and finishes with a bool, so whoever reads the result can tell an answer
 * from a dismissal.
 */
#pragma once

#include <QString>

#include "features/common/widget/DialogModel.h"

namespace velqor {

// A question with Cancel (false) and OK (true).
class ConfirmationDialogModel : public DialogModel {
    Q_OBJECT
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString message READ message CONSTANT)

  public:
    ConfirmationDialogModel(QString title, QString message)
        : title_(std::move(title)), message_(std::move(message)) {}

    QString title() const { return title_; }
    QString message() const { return message_; }

    QUrl componentUrl() const override {
        return QUrl(
            QStringLiteral("qrc:/Velqor/App/features/common/widget/ConfirmationDialog.qml"));
    }

    // Cancel stores false as a result, whereas dismiss() leaves result() empty; a reader has to
    // check for a result before casting it to bool.
    Q_INVOKABLE void cancel() { finish(false); }
    Q_INVOKABLE void ok() { finish(true); }

  private:
    QString title_;
    QString message_;
};

}  // namespace velqor
