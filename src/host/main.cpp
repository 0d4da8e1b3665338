#include <QCoreApplication>
#include <QQuickStyle>
#include <QTextStream>
#include <QTimer>
#include <cstdio>

#include "host/AppDelegate.h"
#include "host/AppLoader.h"
#include "host/DBusNotificationAuthorizer.h"
#include "host/MainWindow.h"
#include "host/RegisterGeneratedPlugins.h"
#include "host/SingleInstance.h"
#include "host/VelqorApplication.h"
#include "host/WindowServices.h"
#include "platform/channel/InProcessMessenger.h"
#include "platform/clipboard/QtClipboard.h"
#include "platform/host/HostContext.h"
#include "platform/links/HandOffSocketPath.h"
#include "platform/login/XdgAutostartService.h"
#include "platform/network/LinuxNetworkInfo.h"
#include "platform/packages/UnavailableInstalledAppLister.h"
#include "platform/plugins/PluginRegistry.h"
#include "platform/process/DescriptorLimit.h"
#include "platform/process/PosixTerminationSignals.h"

int main(int argc, char** argv) {
    using namespace velqor;
    // Before anything opens a file: the window, the database, the logs and
    // the core's local proxy (with its engine, which inherits the limit)
    // share the process's descriptors.
    platform::DescriptorLimit::raiseToHard();
    QQuickStyle::setStyle(QStringLiteral("Material"));
    QCoreApplication::setApplicationName(QStringLiteral("Velqor"));
    host::VelqorApplication app(argc, argv);
    // A start while another instance runs hands its link (or a request for
    // the window) over and ends here, before it opens any file of its own.
    auto instance = host::SingleInstance::claim(QCoreApplication::arguments(),
                                                platform::HandOffSocketPath::resolve());
    if (instance.handedOff) {
        return 0;
    }
    if (!instance.problem.isEmpty()) {
        std::fprintf(stderr, "velqor: links from other starts are not received: %s\n",
                     qPrintable(instance.problem));
    }
    app.setQuitOnLastWindowClosed(
        host::AppDelegate::applicationShouldTerminateAfterLastWindowClosed());

    platform::InProcessMessenger messenger;
    platform::PluginRegistry registry(&messenger);
    // Services of the engine itself rather than of a plug-in.
    registry.publish<platform::Clipboard>(std::make_shared<platform::QtClipboard>());
    registry.publish<platform::InstalledAppLister>(
        std::make_shared<platform::UnavailableInstalledAppLister>());
    registry.publish<platform::NetworkInfo>(std::make_shared<platform::LinuxNetworkInfo>());
    // From here on SIGTERM, SIGINT and SIGHUP end the event loop, and once
    // the window's holder is up they run the quit sequence.
    registry.publish<platform::TerminationSignals>(
        std::make_shared<platform::PosixTerminationSignals>());
    platform::XdgAutostartService loginItems(QCoreApplication::applicationFilePath());

    host::MainWindow window(registry, loginItems,
                            [links = instance.links](platform::PluginRegistry& plugins) {
                                host::RegisterGeneratedPlugins(plugins, links);
                            });
    window.setUp();
    host::registerWindowServices(registry, &window);

    QTextStream out(stdout);
    host::DBusNotificationAuthorizer authorizer;
    QTimer::singleShot(0, &app, [&authorizer, &out]() {
        host::AppDelegate::applicationDidFinishLaunching(authorizer, out);
    });

    platform::HostContext context{&window, &messenger, &registry};
    QString error;
    if (host::loadAndRunApp(QCoreApplication::applicationDirPath(), context, error) < 0) {
        std::fprintf(stderr, "velqor: cannot start the application library: %s\n",
                     qPrintable(error));
        return 1;
    }
    return app.exec();
}
