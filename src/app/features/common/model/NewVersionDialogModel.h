#pragma once

#include <QString>

#include "features/app_update/model/RemoteVersionEntity.h"
#include "features/common/model/DialogModel.h"
#include "features/common/model/LinkOpener.h"

namespace velqor {

// "Update available": the current and the new version; "Update now" opens
// the release's web page and leaves the dialog open (nothing is downloaded
// or run); Later closes it.
class NewVersionDialogModel : public DialogModel {
    Q_OBJECT
    Q_PROPERTY(QString currentVersion READ currentVersion CONSTANT)
    Q_PROPERTY(QString newVersion READ newVersion CONSTANT)

  public:
    NewVersionDialogModel(QString currentVersion, RemoteVersionEntity newVersion,
                          LinkOpener openLink)
        : currentVersion_(std::move(currentVersion)),
          newVersion_(std::move(newVersion)),
          openLink_(std::move(openLink)) {}

    QString currentVersion() const { return currentVersion_; }
    QString newVersion() const { return newVersion_.presentVersion(); }

    QUrl componentUrl() const override {
        return QUrl(QStringLiteral("qrc:/Velqor/App/features/common/widget/NewVersionDialog.qml"));
    }

    Q_INVOKABLE void updateNow() {
        if (openLink_) {
            openLink_(QUrl(newVersion_.url));
        }
    }
    Q_INVOKABLE void later() { finish(std::nullopt); }

  private:
    QString currentVersion_;
    RemoteVersionEntity newVersion_;
    LinkOpener openLink_;
};

}  // namespace velqor
