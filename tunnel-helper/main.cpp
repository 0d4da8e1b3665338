// velqor-helper: the privileged tunnel helper. `tunnel run` stays up as root
// beside the app; the other sub-commands are carried to it over its control
// socket. Exit status 2 means a command line it does not know.
#include <QCoreApplication>
#include <cstdio>

#include "ControlClient.h"
#include "HelperCommand.h"
#include "HelperDaemon.h"

using velqor::helper::ControlClient;
using velqor::helper::HelperCommand;
using velqor::helper::HelperDaemon;

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QString error;
    auto command = HelperCommand::parse(app.arguments().mid(1), &error);
    if (!command) {
        std::fprintf(stderr, "velqor-helper: %s\n", qPrintable(error));
        return 2;
    }
    if (command->kind != HelperCommand::Kind::run) {
        return ControlClient::send(*command);
    }
    HelperDaemon daemon(*command);
    if (!daemon.start(&error)) {
        std::fprintf(stderr, "velqor-helper: %s\n", qPrintable(error));
        return 1;
    }
    return app.exec();
}
