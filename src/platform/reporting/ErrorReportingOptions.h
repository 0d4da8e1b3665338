#pragma once

#include <QString>
#include <QStringList>

namespace velqor::platform {

// How the error-reporting client is started.
struct ErrorReportingOptions {
    // The reporting address ("https://<public key>@<ingest host>/<project>");
    // empty: the client reports nothing.
    QString address;
    // The client's own diagnostic output.
    bool debug = false;
    // Sent as the event's server name only when not empty (it is, so that the
    // machine's name is not sent).
    QString serverName;
    // Each event carries the reporting thread's id and name.
    bool attachThreads = true;
    // Share of performance traces to sample (this client records none).
    double tracesSampleRate = 0.0;
    // The names of the integrations in use, sent with every event.
    QStringList integrations;
    // The build, as "<name>@<version>+<build number>"; empty: not sent.
    QString release;
};

}  // namespace velqor::platform
