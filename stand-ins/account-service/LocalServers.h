#pragma once

#include <QByteArray>
#include <QString>
#include <nlohmann/json.hpp>
#include <tl/expected.hpp>

namespace velqor::accountservice {

// The servers the run command browses through: one v2ray in the server role
// with a VLESS, a VMess, a Trojan and a Shadowsocks inbound on loopback
// ports, each sending what it receives straight on through an outbound of
// its own ("direct-vless", ...), so v2ray's access log names the protocol a
// connection came by. Credentials are made fresh for each run.
class LocalServers {
  public:
    struct Ports {
        quint16 vless = 0;
        quint16 vmess = 0;
        quint16 trojan = 0;
        quint16 shadowsocks = 0;

        bool operator==(const Ports&) const = default;
    };
    struct Credentials {
        QString vlessId;
        QString vmessId;
        QString trojanPassword;
        QString shadowsocksPassword;

        static Credentials random();
    };

    static constexpr auto shadowsocksMethod = "aes-128-gcm";

    // Every port set; 0 stays 0 (see `choosePorts`).
    LocalServers(Ports ports, Credentials credentials);

    // `requested` with each 0 replaced by a loopback port that is free now.
    static tl::expected<Ports, QString> choosePorts(Ports requested);

    const Ports& ports() const { return ports_; }
    // v2ray's configuration, for its standard input.
    nlohmann::ordered_json configuration() const;
    // The subscription: one share link a line, in the order VLESS, VMess,
    // Trojan, Shadowsocks.
    QByteArray subscriptionBody() const;
    QString vlessLink() const;
    // "vless 127.0.0.1:<port>, vmess ..., trojan ..., shadowsocks ...".
    QString summary() const;

  private:
    Ports ports_;
    Credentials credentials_;
};

}  // namespace velqor::accountservice
