#include <QCoreApplication>
#include <QQmlEngine>

#include "features/common/widget/DialogHost.h"
#include "features/common/widget/QrCodeItem.h"

namespace velqor {

namespace {

// The dialog host and the QR code item join the app's QML module when the
// application object exists (or at once when the library is loaded later).
void registerCommonWidgetTypes() {
    qmlRegisterType<DialogHost>("Velqor.App", 1, 0, "DialogHost");
    qmlRegisterType<QrCodeItem>("Velqor.App", 1, 0, "QrCodeItem");
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(registerCommonWidgetTypes)

}  // namespace velqor
