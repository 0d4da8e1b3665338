#include <QQmlEngine>
#include <QQuickView>
#include <QUrl>

#include "platform/host/HostContext.h"

// libApp's entry point, called once by the host with its window, messenger
// and plug-in registry. It returns at once; the application runs on the
// host's event loop.
extern "C" int velqorAppMain(velqor::platform::HostContext* context) {
    auto* window = context->window;
    window->engine()->addImportPath(QStringLiteral("qrc:/"));
    window->setSource(QUrl(QStringLiteral("qrc:/Velqor/App/Main.qml")));
    window->resize(868, 668);
    window->show();
    return 0;
}
