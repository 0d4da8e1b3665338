#include <QCoreApplication>
#include <QQmlEngine>

#include "features/common/widget/DialogHost.h"
#include "features/common/widget/QrCodeItem.h"

// The module's generated registration of its declared types.
void qml_register_types_Velqor_App();

namespace velqor {

namespace {

// The dialog host and the QR code item join the app's QML module when the
// application object exists (or at once when the library is loaded later).
// Registering a type by hand makes the module known, after which an import
// no longer runs the module's own registration: run it first.
void registerCommonWidgetTypes() {
    qml_register_types_Velqor_App();
    qmlRegisterType<DialogHost>("Velqor.App", 1, 0, "DialogHost");
    qmlRegisterType<QrCodeItem>("Velqor.App", 1, 0, "QrCodeItem");
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(registerCommonWidgetTypes)

}  // namespace velqor
