#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "platform/network/NetworkInfo.h"

namespace velqor::platform {

// Reads the interfaces through QNetworkInterface; an interface is Wi-Fi when
// Qt says so or when the kernel lists it as wireless (/sys/class/net/<name>/
// wireless or phy80211).
class LinuxNetworkInfo : public NetworkInfo {
  public:
    // One interface as the choice below sees it.
    struct Interface {
        QString name;
        bool wifi = false;
        bool up = false;
        QStringList ipv4;
    };

    std::optional<QString> wifiIPv4() override;

    // The first IPv4 address of the first Wi-Fi interface that is up.
    static std::optional<QString> pick(const QList<Interface>& interfaces);
};

}  // namespace velqor::platform
