#pragma once

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

#include "platform/links/LocalDeepLinkService.h"

namespace velqor::host {

// One running instance per user. A start first offers its command-line link
// (or empty text, asking for the window) to an instance that already runs;
// when one took it, this start ends without touching anything else. Else
// this start becomes the running instance and serves later starts.
class SingleInstance {
  public:
    struct Outcome {
        // Another instance runs and was told: end this process.
        bool handedOff = false;
        // This instance's deep-link service (none when the hand-off socket
        // could not be set up: the application still runs, without it).
        std::shared_ptr<platform::LocalDeepLinkService> links;
        // Why the service could not be set up.
        QString problem;
    };

    // The link among the process's arguments: the first after the program
    // that is not an option; empty when there is none.
    static QString linkArgument(const QStringList& arguments);

    // `socketPath` none: no private place for the socket was found.
    static Outcome claim(const QStringList& arguments, const std::optional<QString>& socketPath);
};

}  // namespace velqor::host
