// velqor-account-service: the account service for local runs and tests, on
// a loopback port. It prints the e-mailed sign-in code on its console.
// Exit status 2: a command line it does not take; 1: it could not start.
#include <QCoreApplication>
#include <QUrl>
#include <cstdio>
#include <memory>

#include "AccountService.h"
#include "HttpServer.h"
#include "LocalServerProcess.h"
#include "ServiceOptions.h"

using namespace velqor::accountservice;

namespace {

// The flush matters when output goes to a pipe, where a line would otherwise sit in the buffer
// while the service runs on.
void printTo(std::FILE* stream, const QString& line) {
    std::fputs(qPrintable(line + u'\n'), stream);
    std::fflush(stream);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const auto options = ServiceOptions::parse(app.arguments().mid(1));
    if (!options) {
        printTo(stderr, QStringLiteral("velqor-account-service: %1\n%2")
                            .arg(options.error(), ServiceOptions::usage()));
        return 2;
    }
    // The store is loaded before the port is opened, so data that cannot be read ends the program
    // without it ever listening.
    AccountStore store(options->dataDirectory);
    if (const auto loaded = store.load(); !loaded) {
        printTo(stderr, QStringLiteral("velqor-account-service: %1").arg(loaded.error()));
        return 1;
    }
    SignInCodes codes;
    ServiceHooks hooks(options->hooksFile);
    // Declared empty because of a circular need: the server wants a handler when it is built,
    // while the service wants the origin, whose port is known only after listen(). The handler
    // captures the pointer by reference and looks at it on each call, so it must be set before the
    // first request is handled.
    std::unique_ptr<AccountService> service;
    HttpServer server([&](const HttpRequest& request) { return service->handle(request); });
    QString error;
    if (!server.listen(options->address, options->port, &error)) {
        printTo(stderr, QStringLiteral("velqor-account-service: cannot listen on %1:%2: %3")
                            .arg(options->host)
                            .arg(options->port)
                            .arg(error));
        return 1;
    }
    // Uses server.port() and not the option, which may be 0 for a port the system picks.
    const QUrl origin(QStringLiteral("http://%1:%2").arg(options->host).arg(server.port()));
    service = std::make_unique<AccountService>(
        store, codes, hooks, origin, [](const QString& line) { printTo(stdout, line); },
        [](const QString& line) { printTo(stderr, QStringLiteral("account service: ") + line); });
    // The local servers come up before the service says it listens: a
    // subscription fetched after that line lists servers that answer.
    std::unique_ptr<LocalServerProcess> localServers;
    // The pointer is declared outside this block so that the process object lives until app.exec()
    // returns.
    if (options->localServers) {
        // Zeros are replaced first, because the configuration, the share links and the list of
        // ports to start on must all name the same real ports.
        const auto ports = LocalServers::choosePorts(*options->localServers);
        if (!ports) {
            printTo(stderr, QStringLiteral("velqor-account-service: %1").arg(ports.error()));
            return 1;
        }
        // One object with one set of random credentials yields both v2ray's configuration and the
        // links handed out. Building a second one would give links that the servers refuse.
        const LocalServers servers(*ports, LocalServers::Credentials::random());
        localServers = std::make_unique<LocalServerProcess>(
            [](const QString& line) { printTo(stdout, line); });
        const auto started =
            localServers->start(QStringLiteral("v2ray"), servers.configuration(),
                                {ports->vless, ports->vmess, ports->trojan, ports->shadowsocks});
        if (!started) {
            printTo(stderr, QStringLiteral("velqor-account-service: the local servers did not "
                                           "start: %1")
                                .arg(started.error()));
            return 1;
        }
        // Reached only after a successful start; without --local-servers this call is not made.
        service->serveServers(servers.subscriptionBody(), servers.vlessLink());
        printTo(stdout, QStringLiteral("local servers listening: %1 (v2ray process %2)")
                            .arg(servers.summary())
                            .arg(localServers->processId()));
    }
    // Printed last, once all start-up steps that can fail are behind.
    printTo(stdout,
            QStringLiteral("velqor-account-service listening on %1").arg(origin.toString()));
    return app.exec();
}
