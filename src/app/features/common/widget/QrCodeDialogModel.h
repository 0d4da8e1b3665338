#pragma once

#include <QString>

#include "features/common/widget/DialogModel.h"

namespace velqor {

// The QR code of a text with a one-line caption; no buttons: it closes only
// by a click outside or Escape.
class QrCodeDialogModel : public DialogModel {
    Q_OBJECT
    Q_PROPERTY(QString data READ data CONSTANT)
    Q_PROPERTY(QString message READ message CONSTANT)

  public:
    QrCodeDialogModel(QString data, QString message)
        : data_(std::move(data)), message_(std::move(message)) {}

    QString data() const { return data_; }
    QString message() const { return message_; }

    QUrl componentUrl() const override {
        return QUrl(QStringLiteral("qrc:/Velqor/App/features/common/widget/QrCodeDialog.qml"));
    }

  private:
    QString data_;
    QString message_;
};

}  // namespace velqor
