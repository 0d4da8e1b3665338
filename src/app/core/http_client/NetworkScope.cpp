/*
 * Sorts an address by testing the loopback, link-local and private ranges in turn, with public as
 * the remainder, and rates a list by its most internal member.
 */
#include "core/http_client/NetworkScope.h"

#include <algorithm>

namespace velqor {

NetworkScope::Scope NetworkScope::of(const QHostAddress& given) {
    QHostAddress address = given;
    bool mapped = false;
    const quint32 v4 = given.toIPv4Address(&mapped);
    if (mapped) {
        address = QHostAddress(v4);  // an IPv4 address, also when written as ::ffff:a.b.c.d
    }
    if (address.isLoopback() || address.isInSubnet(QHostAddress(QStringLiteral("0.0.0.0")), 8) ||
        address == QHostAddress(QHostAddress::AnyIPv6)) {
        return Scope::loopback;
    }
    if (address.isLinkLocal()) {
        return Scope::linkLocal;
    }
    static const QList<QPair<QHostAddress, int>> privateNetworks = {
        QHostAddress::parseSubnet(QStringLiteral("10.0.0.0/8")),
        QHostAddress::parseSubnet(QStringLiteral("172.16.0.0/12")),
        QHostAddress::parseSubnet(QStringLiteral("192.168.0.0/16")),
        QHostAddress::parseSubnet(QStringLiteral("100.64.0.0/10")),
    };
    if (address.isUniqueLocalUnicast() || address.isSiteLocal() ||
        std::any_of(privateNetworks.begin(), privateNetworks.end(),
                    [&](const auto& network) { return address.isInSubnet(network); })) {
        return Scope::privateNetwork;
    }
    return Scope::publicInternet;
}

NetworkScope::Scope NetworkScope::innermostOf(const QList<QHostAddress>& addresses) {
    Scope innermost = Scope::publicInternet;
    for (const auto& address : addresses) {
        innermost = std::max(innermost, of(address));
    }
    return innermost;
}

QString NetworkScope::nameOf(Scope scope) {
    switch (scope) {
        case Scope::privateNetwork:
            return QStringLiteral("private");
        case Scope::linkLocal:
            return QStringLiteral("link-local");
        case Scope::loopback:
            return QStringLiteral("loopback");
        case Scope::publicInternet:
            // Leaves the switch, so the return below serves this case and closes the function.
            break;
    }
    return QStringLiteral("public");
}

}  // namespace velqor
