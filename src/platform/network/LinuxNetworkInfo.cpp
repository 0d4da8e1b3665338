/*
 * Finds the IPv4 address of this machine on Wi-Fi. `wifiIPv4` takes a fresh snapshot of the
 * system's interfaces on each call and reduces each to a few plain facts. `pick` then chooses from
 * that list without touching the system, so the choice can be run on made-up interfaces.
 */
#include "platform/network/LinuxNetworkInfo.h"

#include <QDir>
#include <QFileInfo>
#include <QHostAddress>
#include <QNetworkInterface>

namespace velqor::platform {

namespace {

bool kernelSaysWireless(const QString& name) {
    const QString base = QStringLiteral("/sys/class/net/") + name;
    return QFileInfo::exists(base + QStringLiteral("/wireless")) ||
           QFileInfo::exists(base + QStringLiteral("/phy80211"));
}

}  // namespace

std::optional<QString> LinuxNetworkInfo::wifiIPv4() {
    QList<Interface> interfaces;
    for (const QNetworkInterface& each : QNetworkInterface::allInterfaces()) {
        const auto flags = each.flags();
        Interface item;
        item.name = each.name();
        // Either source is enough: the kernel's folders are looked up only when Qt does not report
        // the type as Wi-Fi.
        item.wifi = each.type() == QNetworkInterface::Wifi || kernelSaysWireless(each.name());
        // IsUp alone means the interface is switched on; IsRunning adds that it is operational.
        item.up = flags.testFlag(QNetworkInterface::IsUp) &&
                  flags.testFlag(QNetworkInterface::IsRunning) &&
                  !flags.testFlag(QNetworkInterface::IsLoopBack);
        for (const QNetworkAddressEntry& entry : each.addressEntries()) {
            if (entry.ip().protocol() == QAbstractSocket::IPv4Protocol) {
                item.ipv4 << entry.ip().toString();
            }
        }
        interfaces << item;
    }
    return pick(interfaces);
}

std::optional<QString> LinuxNetworkInfo::pick(const QList<Interface>& interfaces) {
    for (const Interface& each : interfaces) {
        // An interface without an IPv4 address is passed over and does not end the search: if
        // wlan0 is up with none and wlan1 is up with two, the first of wlan1 is returned. The
        // order is the one the system listed.
        if (each.wifi && each.up && !each.ipv4.isEmpty()) {
            return each.ipv4.first();
        }
    }
    return std::nullopt;
}

}  // namespace velqor::platform
