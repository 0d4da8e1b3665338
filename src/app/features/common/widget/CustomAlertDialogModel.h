#pragma once

#include <QString>

#include "core/model/PresentedError.h"
#include "features/common/widget/DialogModel.h"

namespace velqor {

// An alert with an optional title and a plain-text body, closed by OK.
class CustomAlertDialogModel : public DialogModel {
    Q_OBJECT
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(bool hasTitle READ hasTitle CONSTANT)
    Q_PROPERTY(QString body READ body CONSTANT)

  public:
    CustomAlertDialogModel(std::optional<QString> title, QString body)
        : title_(std::move(title)), body_(std::move(body)) {}

    // With a detail: the type is the title and the detail the body; without
    // one there is no title and the type is the body.
    static std::shared_ptr<CustomAlertDialogModel> fromPresented(const PresentedError& error) {
        if (error.message) {
            return std::make_shared<CustomAlertDialogModel>(error.type, *error.message);
        }
        return std::make_shared<CustomAlertDialogModel>(std::nullopt, error.type);
    }

    QString title() const { return title_.value_or(QString()); }
    bool hasTitle() const { return title_.has_value(); }
    QString body() const { return body_; }

    QUrl componentUrl() const override {
        return QUrl(QStringLiteral("qrc:/Velqor/App/features/common/widget/CustomAlertDialog.qml"));
    }

    Q_INVOKABLE void ok() { finish(std::any()); }

  private:
    std::optional<QString> title_;
    QString body_;
};

}  // namespace velqor
