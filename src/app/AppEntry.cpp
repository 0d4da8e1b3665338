#include <QCoreApplication>
#include <QQuickView>

#include "bootstrap/AppSession.h"
#include "platform/host/HostContext.h"

// libApp's entry point, called once by the host with its window, messenger
// and plug-in registry. It starts the start-up sequence and returns at once;
// the application runs on the host's event loop.
extern "C" int velqorAppMain(velqor::platform::HostContext* context) {
    auto* session =
        new velqor::AppSession(context->window, context->plugins, QCoreApplication::instance());
    session->start();
    return 0;
}
