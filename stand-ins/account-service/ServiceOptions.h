#pragma once

#include <QHostAddress>
#include <QString>
#include <QStringList>
#include <optional>
#include <tl/expected.hpp>

#include "LocalServers.h"

namespace velqor::accountservice {

// The command line:
//
//   velqor-account-service --data <directory> [--listen <host>:<port>]
//                          [--hooks <file>]
//                          [--local-servers <vless>,<vmess>,<trojan>,<shadowsocks>]
//
// --listen takes a loopback address ("127.0.0.1", "[::1]", "localhost") and
// a port, 0 for one the system picks; it defaults to 127.0.0.1:17079.
// --local-servers runs v2ray's servers on these loopback ports (0: a free
// one) and hands them out as the subscription.
struct ServiceOptions {
    static constexpr quint16 defaultPort = 17079;

    QHostAddress address{QHostAddress::LocalHost};
    // As the app names it in addresses: "127.0.0.1", "[::1]", "localhost".
    QString host = QStringLiteral("127.0.0.1");
    quint16 port = defaultPort;
    QString dataDirectory;
    QString hooksFile;
    std::optional<LocalServers::Ports> localServers;

    // `arguments` without the program name; the error names what is wrong.
    static tl::expected<ServiceOptions, QString> parse(const QStringList& arguments);
    static QString usage();
};

}  // namespace velqor::accountservice
