/*
 * Checks the local servers at three levels: the subscription read back by the core's parser, the
 * choice of ports, and real v2ray processes carrying traffic. In the traffic test a request enters
 * a SOCKS inbound of a client v2ray, leaves through one protocol to the server v2ray, and ends at
 * a loopback page. Both sides must be given the same ports and credentials, so that test makes
 * them once and passes them to LocalServers and to clientFor. The last test runs the whole service
 * as a process of its own, because it has to kill it.
 */
#include <gtest/gtest.h>
#include <signal.h>

#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <array>
#include <set>
#include <tuple>

#include "LocalServerProcess.h"
#include "LocalServers.h"
#include "engine/ConfigParser.h"
#include "support/EventLoop.h"
#include "support/FreePort.h"
#include "support/LoopbackHttpServer.h"
#include "support/StandInAccountService.h"

// The servers the run command browses through: Debian's v2ray in the server
// role on loopback ports, listed by the subscription the stand-in provisions.

namespace velqor::accountservice {
namespace {

using velqor::testing::processEventsUntil;

// A v2ray client with one SOCKS inbound per protocol, each sent through that
// protocol's outbound to the local server, written from the share links'
// parts as any client would.
nlohmann::ordered_json clientFor(const LocalServers::Ports& servers,
                                 const LocalServers::Credentials& secrets,
                                 const std::array<quint16, 4>& socksPorts) {
    using json = nlohmann::ordered_json;
    // VLESS and VMess settings list users beneath each server, while Trojan and Shadowsocks keep
    // the secret beside the address, hence two helpers.
    const auto vnext = [](quint16 port, json user) {
        return json{{"vnext", json::array({{{"address", "127.0.0.1"},
                                            {"port", port},
                                            {"users", json::array({std::move(user)})}}})}};
    };
    const auto server = [](quint16 port, json fields) {
        fields["address"] = "127.0.0.1";
        fields["port"] = port;
        return json{{"servers", json::array({std::move(fields)})}};
    };
    // The order is a contract: outbounds[i] is reached through socksPorts[i], and the traffic test
    // names its protocols in this same order.
    const std::array<json, 4> outbounds = {
        json{{"protocol", "vless"},
             {"settings", vnext(servers.vless,
                                {{"id", secrets.vlessId.toStdString()}, {"encryption", "none"}})}},
        json{{"protocol", "vmess"},
             {"settings",
              vnext(servers.vmess, {{"id", secrets.vmessId.toStdString()}, {"alterId", 0}})}},
        json{{"protocol", "trojan"},
             {"settings",
              server(servers.trojan, {{"password", secrets.trojanPassword.toStdString()}})}},
        json{{"protocol", "shadowsocks"},
             {"settings", server(servers.shadowsocks,
                                 {{"method", "aes-128-gcm"},
                                  {"password", secrets.shadowsocksPassword.toStdString()}})}},
    };
    json config = {{"log", {{"loglevel", "warning"}}},
                   {"inbounds", json::array()},
                   {"outbounds", json::array()},
                   {"routing", {{"rules", json::array()}}}};
    for (std::size_t i = 0; i < outbounds.size(); ++i) {
        // One tag joins an inbound, its outbound and the rule between them: for i = 2, "via-2"
        // leads from socksPorts[2] to the Trojan outbound. Without the rule v2ray would send
        // everything through the first outbound, and VLESS alone would be exercised.
        const std::string tag = "via-" + std::to_string(i);
        config["inbounds"].push_back({{"tag", tag},
                                      {"listen", "127.0.0.1"},
                                      {"port", socksPorts[i]},
                                      {"protocol", "socks"}});
        json outbound = outbounds[i];
        outbound["tag"] = tag;
        config["outbounds"].push_back(outbound);
        config["routing"]["rules"].push_back(
            {{"type", "field"}, {"inboundTag", json::array({tag})}, {"outboundTag", tag}});
    }
    return config;
}

TEST(LocalServersTest, TheSubscriptionListsTheFourServersAsTheCoreReadsThem) {
    // Four different numbers, so that two servers with swapped ports would show in the rows below.
    const LocalServers::Ports ports{21001, 21002, 21003, 21004};
    const auto secrets = LocalServers::Credentials::random();
    const LocalServers servers(ports, secrets);
    const auto parsed =
        proxycore::ConfigParser::parseProfile(servers.subscriptionBody().toStdString());
    ASSERT_EQ(parsed.outcome, proxycore::ConfigParser::Outcome::ok) << parsed.error;
    std::vector<std::tuple<std::string, std::string, std::string, std::uint32_t>> seen;
    for (const auto& proxy : proxycore::ConfigParser::proxiesOf(parsed.config)) {
        seen.emplace_back(proxy.tag, proxy.type, proxy.server, proxy.port);
    }
    using Row = std::tuple<std::string, std::string, std::string, std::uint32_t>;
    // Comparing whole vectors also fixes the order and the count, so an extra or missing server
    // fails.
    EXPECT_EQ(seen, (std::vector<Row>{{"Local VLESS", "vless", "127.0.0.1", 21001},
                                      {"Local VMess", "vmess", "127.0.0.1", 21002},
                                      {"Local Trojan", "trojan", "127.0.0.1", 21003},
                                      {"Local Shadowsocks", "shadowsocks", "127.0.0.1", 21004}}));
    // The rows above carry no secrets, so the link itself is checked for the id.
    EXPECT_TRUE(servers.vlessLink().startsWith("vless://" + secrets.vlessId + "@127.0.0.1:21001"));

    // Each run has secrets of its own.
    const auto other = LocalServers::Credentials::random();
    EXPECT_NE(other.vlessId, secrets.vlessId);
    EXPECT_NE(other.trojanPassword, secrets.trojanPassword);
    EXPECT_NE(other.shadowsocksPassword, secrets.shadowsocksPassword);
}

TEST(LocalServersTest, ChosenPortsKeepTheGivenOnesAndFillTheRestWithDistinctFreeOnes) {
    // Zero asks for a port to be picked; the second place, VMess, is the one given here.
    const auto chosen = LocalServers::choosePorts({0, 21002, 0, 0});
    ASSERT_TRUE(chosen) << chosen.error().toStdString();
    EXPECT_EQ(chosen->vmess, 21002);
    // A set drops duplicates, so two servers sharing a port would leave fewer than four entries,
    // and a zero in it would mean a place left unfilled.
    const std::set<quint16> distinct{chosen->vless, chosen->vmess, chosen->trojan,
                                     chosen->shadowsocks};
    EXPECT_EQ(distinct.size(), 4u);
    EXPECT_EQ(distinct.count(0), 0u);
}

TEST(LocalServersTest, EachServerCarriesTrafficAndItsLogNamesTheProtocol) {
    velqor::testing::LoopbackHttpServer page(
        [](const auto&) { return velqor::testing::LoopbackHttpServer::Reply::ok("page"); });
    const auto ports = LocalServers::choosePorts({});
    ASSERT_TRUE(ports);
    const auto secrets = LocalServers::Credentials::random();
    const LocalServers servers(*ports, secrets);
    // Declared before the process whose callback refers to it, so that it is destroyed after that
    // process. The same holds for clientSaid and the client.
    QStringList printed;
    LocalServerProcess server([&](const QString& line) { printed << line; });
    const auto started =
        server.start(QStringLiteral("v2ray"), servers.configuration(),
                     {ports->vless, ports->vmess, ports->trojan, ports->shadowsocks});
    ASSERT_TRUE(started) << started.error().toStdString();

    const std::array<quint16, 4> socks{velqor::testing::freePort(), velqor::testing::freePort(),
                                       velqor::testing::freePort(), velqor::testing::freePort()};
    QStringList clientSaid;
    LocalServerProcess client([&](const QString& line) { clientSaid << line; });
    const auto clientStarted =
        client.start(QStringLiteral("v2ray"), clientFor(*ports, secrets, socks),
                     {socks[0], socks[1], socks[2], socks[3]});
    ASSERT_TRUE(clientStarted) << clientStarted.error().toStdString();

    QNetworkAccessManager network;
    const std::array<const char*, 4> protocols{"vless", "vmess", "trojan", "shadowsocks"};
    for (std::size_t i = 0; i < protocols.size(); ++i) {
        SCOPED_TRACE(protocols[i]);
        // The proxy picks the protocol under test: with i = 1 the request enters socks[1], takes
        // "via-1" and leaves as VMess.
        network.setProxy(QNetworkProxy(QNetworkProxy::Socks5Proxy, "127.0.0.1", socks[i]));
        QNetworkRequest request(page.url(QStringLiteral("/through-") + protocols[i]));
        std::unique_ptr<QNetworkReply> reply(network.get(request));
        // A failed request finishes too, so this wait only bounds the time; the body compared next
        // shows that the page was reached.
        ASSERT_TRUE(processEventsUntil([&] { return reply->isFinished(); }, 15000));
        EXPECT_EQ(reply->readAll(), "page") << reply->errorString().toStdString();
        const QString logged = QStringLiteral("[direct-%1]").arg(protocols[i]);
        // The log line comes through the server's output and may arrive after the reply, so it is
        // waited for. Exactly one line must match: none means the request took another way, and a
        // second one would also make the wait run out.
        EXPECT_TRUE(processEventsUntil([&] { return printed.filter(logged).size() == 1; }, 10000))
            << printed.join(u'\n').toStdString();
    }
    // Covers everything printed since the server started, not only the lines about requests.
    for (const auto& line : printed) {
        EXPECT_TRUE(line.startsWith("local server: ")) << line.toStdString();
        EXPECT_FALSE(line.contains(secrets.trojanPassword)) << line.toStdString();
    }
}

// SIGKILL cannot be caught, so the service gets no chance to stop its v2ray; the child has to end
// without the service's own clean-up code.
TEST(LocalServersTest, TheServersEndWithTheServiceEvenWhenItIsKilled) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QProcess service;
    service.setProcessChannelMode(QProcess::MergedChannels);
    service.start(
        velqor::testing::StandInAccountService::executable(),
        {"--data", dir.filePath("data"), "--listen", "127.0.0.1:0", "--local-servers", "0,0,0,0"});
    QByteArray console;
    ASSERT_TRUE(processEventsUntil(
        [&] {
            // Output may come in pieces, so it is gathered across rounds of at most 50 ms. A
            // service that exits early also ends the wait, and the match below then fails with its
            // console text instead of after 20 seconds.
            service.waitForReadyRead(50);
            console += service.readAll();
            return console.contains("velqor-account-service listening on") ||
                   service.state() == QProcess::NotRunning;
        },
        20000));
    // Matched against what was gathered by then, so the service has to announce its servers no
    // later than its own address. The single group captures the v2ray process id.
    const auto match = QRegularExpression(
                           "local servers listening: vless 127\\.0\\.0\\.1:\\d+, vmess "
                           "127\\.0\\.0\\.1:\\d+, trojan 127\\.0\\.0\\.1:\\d+, shadowsocks "
                           "127\\.0\\.0\\.1:\\d+ \\(v2ray process (\\d+)\\)")
                           .match(QString::fromUtf8(console));
    ASSERT_TRUE(match.hasMatch()) << console.toStdString();
    const pid_t v2ray = match.captured(1).toInt();
    // Signal 0 delivers nothing and only tests that the process exists. Without this check, a
    // v2ray that had already died would pass for one that ended with the service.
    ASSERT_EQ(::kill(v2ray, 0), 0);

    ::kill(static_cast<pid_t>(service.processId()), SIGKILL);
    ASSERT_TRUE(service.waitForFinished(10000));
    // An ended process keeps its /proc entry until its new parent reaps it, and kill with signal 0
    // would still succeed on it. State Z, as in "4321 (v2ray) Z 1", therefore counts as gone, as
    // does a missing entry.
    const auto gone = [v2ray] {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(v2ray));
        return !stat.open(QIODevice::ReadOnly) || stat.readAll().contains(") Z ");
    };
    EXPECT_TRUE(processEventsUntil(gone, 10000));
}

}  // namespace
}  // namespace velqor::accountservice
