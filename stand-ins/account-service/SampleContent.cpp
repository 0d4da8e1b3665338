/*
 * Supplies fixed sample data for local runs: a session answer, one share link, and a subscription
 * made of a body and its headers. The functions share no state and read no clock, so a result
 * depends on its arguments alone. The subscription body mixes link shapes on purpose visible to a
 * link reader: two scheme names of different length, an encoded user part and a bracketed IPv6
 * host.
 */
#include "SampleContent.h"

namespace velqor::accountservice {

nlohmann::ordered_json SampleContent::session() {
    // The empty lists are written as array() because an empty brace pair would not make a JSON
    // array.
    return {
        {"config", {{"fakeDnsDefault", true}}},
        {"smart_proxy_domains", {"example.com", "example.net"}},
        {"blocked_domains", nlohmann::ordered_json::array()},
        {"blocked_platforms", nlohmann::ordered_json::array()},
        {"test_sites",
         {{"sites", {"https://www.example.com/", "https://www.example.org/"}},
          {"ipCheckUrl", "https://ip.example.net/"},
          {"iosReviewMode", false}}},
    };
}

QString SampleContent::vlessLink() {
    return QStringLiteral(
        "vless://5f0c3b1e-8a4d-4c2e-9b7a-1d2e3f405162@192.0.2.10:443"
        "?encryption=none&security=tls&sni=www.example.com&type=tcp#Local%20VLESS");
}

QByteArray SampleContent::subscriptionBody() {
    // "ss" user information: Base64 of "aes-256-gcm:local-sample".
    return QByteArrayLiteral(
        "vless://5f0c3b1e-8a4d-4c2e-9b7a-1d2e3f405162@192.0.2.10:443"
        "?encryption=none&security=tls&sni=www.example.com&type=tcp#Frankfurt\n"
        "trojan://local-sample@198.51.100.20:443?sni=www.example.net#Amsterdam\n"
        "ss://YWVzLTI1Ni1nY206bG9jYWwtc2FtcGxl@203.0.113.30:8388#Tokyo\n"
        "hy2://local-sample@[2001:db8::40]:443?sni=www.example.org#Toronto\n");
}

QList<QPair<QByteArray, QByteArray>> SampleContent::subscriptionHeaders(const QDateTime& now) {
    // The LL suffix makes the product 64-bit, which 50 * gib needs: 53687091200 does not fit in 32
    // bits. The header reports 1 + 6 of 50 GiB used.
    constexpr qint64 gib = 1024LL * 1024 * 1024;
    const qint64 expire = now.addDays(30).toSecsSinceEpoch();
    return {
        {"profile-title", profileTitle},
        {"subscription-userinfo",
         "upload=" + QByteArray::number(gib) + "; download=" + QByteArray::number(6 * gib) +
             "; total=" + QByteArray::number(50 * gib) + "; expire=" + QByteArray::number(expire)},
        {"profile-update-interval", "12"},
    };
}

}  // namespace velqor::accountservice
