/*
 * Turns the command line into ServiceOptions, or into a message naming the first thing wrong.
 * Arguments are read in name and value pairs from left to right, and a repeated option overwrites
 * the earlier one. The two helpers check the values that have a syntax of their own; readListen
 * writes to the options only after every check has passed.
 */
#include "ServiceOptions.h"

#include <QDir>
#include <array>

namespace velqor::accountservice {

namespace {

tl::expected<void, QString> readListen(const QString& value, ServiceOptions& options) {
    // The last colon separates the port, since an IPv6 host has colons itself: "[::1]:17079" gives
    // "[::1]" and 17079.
    const qsizetype colon = value.lastIndexOf(u':');
    const QString wrong =
        QStringLiteral("--listen wants <loopback host>:<port>, such as 127.0.0.1:17079");
    // Covers both a missing colon (-1) and an empty host (0).
    if (colon <= 0) {
        return tl::unexpected(wrong);
    }
    QString host = value.left(colon);
    bool number = false;
    const uint port = value.mid(colon + 1).toUInt(&number);
    if (!number || port > 65535) {
        return tl::unexpected(wrong);
    }
    QHostAddress address;
    if (host == QStringLiteral("localhost")) {
        address = QHostAddress(QHostAddress::LocalHost);
    } else {
        const bool bracketed = host.startsWith(u'[') && host.endsWith(u']');
        if (!address.setAddress(bracketed ? host.mid(1, host.size() - 2) : host) ||
            (address.protocol() == QAbstractSocket::IPv6Protocol) != bracketed) {
            return tl::unexpected(wrong);
        }
    }
    // Tokens and codes travel in the clear: only this machine may reach them.
    if (!address.isLoopback()) {
        return tl::unexpected(QStringLiteral("--listen takes a loopback address only"));
    }
    options.address = address;
    options.host = host;
    options.port = static_cast<quint16>(port);
    return {};
}

tl::expected<LocalServers::Ports, QString> readLocalServerPorts(const QString& value) {
    const QStringList parts = value.split(u',');
    std::array<quint16, 4> ports{};
    bool valid = parts.size() == 4;
    // `valid` is part of the loop condition, so the first bad port ends the loop and a later good
    // one cannot hide it. In "0,0,70000,0" the third part fails the range check; its narrowed
    // value is stored but never returned.
    for (qsizetype i = 0; valid && i < parts.size(); ++i) {
        const uint port = parts[i].trimmed().toUInt(&valid);
        valid = valid && port <= 65535;
        ports[static_cast<std::size_t>(i)] = static_cast<quint16>(port);
    }
    if (!valid) {
        return tl::unexpected(
            QStringLiteral("--local-servers wants four ports "
                           "<vless>,<vmess>,<trojan>,<shadowsocks> (0: a free one)"));
    }
    return LocalServers::Ports{ports[0], ports[1], ports[2], ports[3]};
}

}  // namespace

tl::expected<ServiceOptions, QString> ServiceOptions::parse(const QStringList& arguments) {
    ServiceOptions options;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& name = arguments[i];
        if (name != QStringLiteral("--listen") && name != QStringLiteral("--data") &&
            name != QStringLiteral("--hooks") && name != QStringLiteral("--local-servers")) {
            return tl::unexpected(QStringLiteral("unknown argument %1").arg(name));
        }
        // An empty value counts as missing. A value that looks like an option is still taken as
        // the value.
        if (i + 1 >= arguments.size() || arguments[i + 1].isEmpty()) {
            return tl::unexpected(QStringLiteral("%1 needs a value").arg(name));
        }
        const QString& value = arguments[++i];
        if (name == QStringLiteral("--listen")) {
            if (auto read = readListen(value, options); !read) {
                return tl::unexpected(read.error());
            }
        } else if (name == QStringLiteral("--local-servers")) {
            auto ports = readLocalServerPorts(value);
            if (!ports) {
                return tl::unexpected(ports.error());
            }
            options.localServers = *ports;
        } else if (name == QStringLiteral("--data")) {
            // Relative paths are resolved against the current directory here, once, so a later
            // change of directory does not move them.
            options.dataDirectory = QDir::cleanPath(QDir().absoluteFilePath(value));
        } else {
            options.hooksFile = QDir().absoluteFilePath(value);
        }
    }
    // Checked after the loop, so --data may stand anywhere on the line.
    if (options.dataDirectory.isEmpty()) {
        return tl::unexpected(QStringLiteral("--data <directory> is required"));
    }
    return options;
}

QString ServiceOptions::usage() {
    return QStringLiteral(
        "usage: velqor-account-service --data <directory> [--listen <host>:<port>] "
        "[--hooks <file>] [--local-servers <vless>,<vmess>,<trojan>,<shadowsocks>]");
}

}  // namespace velqor::accountservice
