/*
 * Decides at start-up whether this process carries on or passes its link to an instance that is
 * already running. claim tries to send first and listens on the socket only when no instance is
 * there.
 */
#include "host/SingleInstance.h"

#include "platform/links/HandOffClient.h"
#include "platform/links/SocketPeerCredentials.h"

namespace velqor::host {

QString SingleInstance::linkArgument(const QStringList& arguments) {
    // Starts at 1 because the first argument is the program name: from "app", "-v", "x:y" the
    // result is "x:y".
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        if (!arguments[i].startsWith(QLatin1Char('-'))) {
            return arguments[i];
        }
    }
    return {};
}

SingleInstance::Outcome SingleInstance::claim(const QStringList& arguments,
                                              const std::optional<QString>& socketPath) {
    Outcome outcome;
    const QString link = linkArgument(arguments);
    if (!socketPath) {
        outcome.problem = QStringLiteral("no private folder for the hand-off socket");
    } else if (platform::HandOffClient::send(*socketPath, link) !=
               platform::HandOffClient::Result::noInstance) {
        // Any send result other than noInstance ends up here, so links stays null.
        outcome.handedOff = true;
        return outcome;
    }
    auto links = std::make_shared<platform::LocalDeepLinkService>(
        std::make_shared<platform::SocketPeerCredentials>());
    // Failing to listen is not fatal: the problem is recorded and the service is still returned
    // with this process's own link.
    if (socketPath && !links->listen(*socketPath)) {
        outcome.problem = links->errorString();
    }
    if (!link.isEmpty()) {
        links->addLink(link);
    }
    outcome.links = std::move(links);
    return outcome;
}

}  // namespace velqor::host
