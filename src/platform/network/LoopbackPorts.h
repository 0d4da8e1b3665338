#pragma once

#include <QByteArray>
#include <QtGlobal>

namespace velqor {

// The loopback ports of the local services: the proxy core (the app greets it,
// calls it and hands its listen address to the core's set-up) and the tunnel
// helper's liveness port. The defaults are the real ones. Tests give each run
// ports of its own through the environment, read here and nowhere else, so
// child processes (the app, the helper) follow the same override. A value that
// is not a port number from 1 to 65535 is ignored. Header-only: the helper
// executable reads it too.
struct LoopbackPorts {
    static constexpr auto coreVariable = "VELQOR_CORE_PORT";
    static constexpr auto helperVariable = "VELQOR_HELPER_PORT";
    static constexpr quint16 defaultCorePort = 17078;
    static constexpr quint16 defaultHelperPort = 18020;

    static quint16 core() { return read(coreVariable, defaultCorePort); }
    static quint16 helper() { return read(helperVariable, defaultHelperPort); }

    // The port in `value`, or `fallback` when it holds none.
    static quint16 parse(const QByteArray& value, quint16 fallback) {
        bool ok = false;
        const uint port = value.trimmed().toUInt(&ok);
        return ok && port >= 1 && port <= 65535 ? static_cast<quint16>(port) : fallback;
    }

  private:
    static quint16 read(const char* variable, quint16 fallback) {
        return parse(qgetenv(variable), fallback);
    }
};

}  // namespace velqor
