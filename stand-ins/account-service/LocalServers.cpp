/*
 * Describes one set of four loopback proxy servers from both ends: configuration() gives the
 * server side for v2ray, and subscriptionBody() the links with which a client reaches the same
 * servers. Both draw on ports_ and credentials_, and a setting changed on one side has to be
 * matched on the other. choosePorts() belongs before construction, since a port still 0 would be
 * written out as 0.
 */
#include "LocalServers.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QUrl>
#include <QUuid>
#include <array>
#include <memory>

namespace velqor::accountservice {

namespace {

const QString kLoopback = QStringLiteral("127.0.0.1");

QString freshSecret() {
    // Id128 gives 32 hexadecimal digits without braces or hyphens, so the value can stand in a
    // link without escaping.
    return QUuid::createUuid().toString(QUuid::Id128);
}

nlohmann::ordered_json inbound(const char* protocol, quint16 port,
                               nlohmann::ordered_json settings) {
    // The protocol name doubles as the tag that the routing rules in configuration() refer to; a
    // second inbound of the same protocol would need another tag.
    return {{"tag", protocol},
            {"listen", kLoopback.toStdString()},
            {"port", port},
            {"protocol", protocol},
            {"settings", std::move(settings)}};
}

QByteArray linkName(const char* name) {
    return QUrl::toPercentEncoding(QString::fromLatin1(name));
}

}  // namespace

LocalServers::Credentials LocalServers::Credentials::random() {
    return {QUuid::createUuid().toString(QUuid::WithoutBraces),
            QUuid::createUuid().toString(QUuid::WithoutBraces), freshSecret(), freshSecret()};
}

LocalServers::LocalServers(Ports ports, Credentials credentials)
    : ports_(ports), credentials_(std::move(credentials)) {}

tl::expected<LocalServers::Ports, QString> LocalServers::choosePorts(Ports requested) {
    // Held until all four are picked, so no two picks are the same port.
    std::array<std::unique_ptr<QTcpServer>, 4> held;
    // The pointers lead into the by-value parameter, so a picked port is stored straight in the
    // result. With vmess 20000 and the rest 0, vmess stays as it is and the other three are
    // picked.
    std::array<quint16*, 4> ports{&requested.vless, &requested.vmess, &requested.trojan,
                                  &requested.shadowsocks};
    for (std::size_t i = 0; i < ports.size(); ++i) {
        if (*ports[i] != 0) {
            continue;
        }
        held[i] = std::make_unique<QTcpServer>();
        if (!held[i]->listen(QHostAddress::LocalHost, 0)) {
            return tl::unexpected(
                QStringLiteral("no free loopback port: %1").arg(held[i]->errorString()));
        }
        *ports[i] = held[i]->serverPort();
    }
    // The listeners close on return, which frees the ports for v2ray to bind.
    return requested;
}

nlohmann::ordered_json LocalServers::configuration() const {
    using json = nlohmann::ordered_json;
    json inbounds = json::array({
        inbound("vless", ports_.vless,
                {{"clients", json::array({{{"id", credentials_.vlessId.toStdString()}}})},
                 {"decryption", "none"}}),
        inbound("vmess", ports_.vmess,
                {{"clients",
                  json::array({{{"id", credentials_.vmessId.toStdString()}, {"alterId", 0}}})}}),
        inbound("trojan", ports_.trojan,
                {{"clients",
                  json::array({{{"password", credentials_.trojanPassword.toStdString()}}})}}),
        inbound("shadowsocks", ports_.shadowsocks,
                {{"method", shadowsocksMethod},
                 {"password", credentials_.shadowsocksPassword.toStdString()},
                 {"network", "tcp,udp"}}),
    });
    json outbounds = json::array();
    json rules = json::array();
    // Each protocol has an outbound of its own although all four do the same, so that the outbound
    // tag in the access log tells which server a connection came through. The names must equal the
    // inbound tags above.
    for (const char* protocol : {"vless", "vmess", "trojan", "shadowsocks"}) {
        const std::string direct = std::string("direct-") + protocol;
        outbounds.push_back({{"tag", direct}, {"protocol", "freedom"}});
        rules.push_back(
            {{"type", "field"}, {"inboundTag", json::array({protocol})}, {"outboundTag", direct}});
    }
    // The access log ("accepted ... [direct-vless]") goes to standard output.
    // A connection ends when the site ends it: v2ray's default would hold
    // it a second more, and a page whose end is the close would come late.
    return {{"log", {{"loglevel", "warning"}, {"access", ""}}},
            {"inbounds", std::move(inbounds)},
            {"outbounds", std::move(outbounds)},
            {"routing", {{"rules", std::move(rules)}}},
            {"policy", {{"levels", {{"0", {{"uplinkOnly", 0}, {"downlinkOnly", 5}}}}}}}};
}

QString LocalServers::vlessLink() const {
    // The name goes in last: "Local VLESS" is encoded as "Local%20VLESS", and a further arg() call
    // would take the "%20" for a place marker.
    return QStringLiteral("vless://%1@%2:%3?encryption=none&security=none&type=tcp#%4")
        .arg(credentials_.vlessId, kLoopback)
        .arg(ports_.vless)
        .arg(QString::fromLatin1(linkName("Local VLESS")));
}

QByteArray LocalServers::subscriptionBody() const {
    // The port and "aid" are strings here but numbers in configuration(), and "aid" has to agree
    // with the alterId there.
    const nlohmann::ordered_json vmess = {
        {"v", "2"},
        {"ps", "Local VMess"},
        {"add", kLoopback.toStdString()},
        {"port", std::to_string(ports_.vmess)},
        {"id", credentials_.vmessId.toStdString()},
        {"aid", "0"},
        {"scy", "auto"},
        {"net", "tcp"},
        {"type", "none"},
        {"host", ""},
        {"path", ""},
        {"tls", ""},
    };
    // The URL-safe alphabet without padding keeps "+", "/" and "=" out of the part before the "@",
    // where a "/" would end the address part of the link early.
    const QByteArray shadowsocksUser =
        (QByteArray(shadowsocksMethod) + ':' + credentials_.shadowsocksPassword.toUtf8())
            .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    QByteArray body;
    body += vlessLink().toUtf8() + '\n';
    body += "vmess://" + QByteArray::fromStdString(vmess.dump()).toBase64() + '\n';
    body += "trojan://" + credentials_.trojanPassword.toUtf8() + '@' + kLoopback.toUtf8() + ':' +
            QByteArray::number(ports_.trojan) + "?security=none&type=tcp#" +
            linkName("Local Trojan") + '\n';
    body += "ss://" + shadowsocksUser + '@' + kLoopback.toUtf8() + ':' +
            QByteArray::number(ports_.shadowsocks) + '#' + linkName("Local Shadowsocks") + '\n';
    return body;
}

QString LocalServers::summary() const {
    // One arg() call fills every %1, so the address is given once. The text holds ports but no
    // credentials.
    return QStringLiteral("vless %1:%2, vmess %1:%3, trojan %1:%4, shadowsocks %1:%5")
        .arg(kLoopback)
        .arg(ports_.vless)
        .arg(ports_.vmess)
        .arg(ports_.trojan)
        .arg(ports_.shadowsocks);
}

}  // namespace velqor::accountservice
