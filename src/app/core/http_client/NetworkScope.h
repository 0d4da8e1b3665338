#pragma once

#include <QHostAddress>
#include <QList>
#include <QString>

namespace velqor {

// How far inside the machine's networks an address lies, from the public
// internet to the machine itself. A redirect may lead from an address only
// to one of the same or a wider scope: a public server must not send the
// client to the local network or to this machine's own services (the core's
// port among them), nor a server on the local network to this machine.
class NetworkScope {
  public:
    // In order, each more internal than the one before.
    enum class Scope {
        publicInternet,
        privateNetwork,  // 10/8, 172.16/12, 192.168/16, 100.64/10, fc00::/7, fec0::/10
        linkLocal,       // 169.254/16, fe80::/10 (the cloud metadata services among them)
        loopback,        // 127/8, ::1, and 0.0.0.0/8 and :: (which reach this machine too)
    };

    static Scope of(const QHostAddress& address);
    // The most internal scope among `addresses`; the public internet for none.
    static Scope innermostOf(const QList<QHostAddress>& addresses);
    // "public", "private", "link-local" or "loopback".
    static QString nameOf(Scope scope);
};

}  // namespace velqor
