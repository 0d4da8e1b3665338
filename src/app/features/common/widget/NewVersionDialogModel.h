#pragma once

#include <QString>

#include "core/logger/PresLogger.h"
#include "features/app_update/model/RemoteVersionEntity.h"
#include "features/common/model/LinkOpener.h"
#include "features/common/widget/DialogModel.h"

namespace velqor {

// "Update available": the current and the new version; "Update now" opens
// the release's web page and leaves the dialog open (nothing is downloaded
// or run); Later closes it. The page address comes from the release feed:
// only an http or https address is opened, any other is logged and left.
class NewVersionDialogModel : public DialogModel, private PresLogger<NewVersionDialogModel> {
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
        const QUrl page(newVersion_.url, QUrl::StrictMode);
        const QString scheme = page.scheme().toLower();
        if (!page.isValid() || page.host().isEmpty() ||
            (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
            logger().warning(QStringLiteral("release page is not a web address, not opened"));
            return;
        }
        if (openLink_) {
            openLink_(page);
        }
    }
    Q_INVOKABLE void later() { finish(std::nullopt); }

  private:
    QString currentVersion_;
    RemoteVersionEntity newVersion_;
    LinkOpener openLink_;
};

}  // namespace velqor
