#pragma once

#include "features/common/model/LinkOpener.h"
#include "features/common/widget/DialogModel.h"

namespace velqor {

// "Choose a profile": "Show me how" opens the web site's download page and
// leaves the dialog open; OK closes it.
class NoActiveProfileDialogModel : public DialogModel {
    Q_OBJECT

  public:
    NoActiveProfileDialogModel(QUrl downloadPage, LinkOpener openLink)
        : downloadPage_(std::move(downloadPage)), openLink_(std::move(openLink)) {}

    // "<site>/download".
    static QUrl downloadPageOf(const QString& site) {
        return QUrl(site + QStringLiteral("/download"));
    }

    QUrl componentUrl() const override {
        return QUrl(
            QStringLiteral("qrc:/Velqor/App/features/common/widget/NoActiveProfileDialog.qml"));
    }

    Q_INVOKABLE void showHow() {
        if (openLink_) {
            openLink_(downloadPage_);
        }
    }
    Q_INVOKABLE void ok() { finish(std::nullopt); }

  private:
    QUrl downloadPage_;
    LinkOpener openLink_;
};

}  // namespace velqor
