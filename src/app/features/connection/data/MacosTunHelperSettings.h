#pragma once

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QCoro/QCoroTimer>
#include <QString>
#include <chrono>
#include <functional>

#include "platform/network/LoopbackPorts.h"

namespace velqor {

// The fixed values the tunnel helper control works with. The defaults are the
// real ones; tests replace the helper's location, the port, the pause between
// probes and the time limits.
struct MacosTunHelperSettings {
    // The helper executable: beside the running application executable.
    std::function<QString()> helperPath = [] {
        return QCoreApplication::applicationDirPath() + QStringLiteral("/velqor-helper");
    };
    // Data directory handed to the helper at launch.
    QString dataDirectory = QStringLiteral("/var/lib/velqor");
    // The helper answers TCP connections on 127.0.0.1 at this port while it
    // runs: 18020 unless a test overrides it (see LoopbackPorts).
    quint16 livenessPort = LoopbackPorts::helper();
    // Waits between the probes that follow a launch.
    std::function<QCoro::Task<>(std::chrono::milliseconds)> pause =
        [](std::chrono::milliseconds duration) { return QCoro::sleepFor(duration); };
    std::chrono::milliseconds activateLimit{30000};
    std::chrono::milliseconds deactivateLimit{25000};
    std::chrono::milliseconds exitLimit{10000};
};

}  // namespace velqor
