#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

#include "front/OriginalDestination.h"
#include "front/RedirectPolicy.h"

using velqor::proxycore::OriginalDestination;
using velqor::proxycore::RedirectPolicy;
using velqor::proxycore::SocketAddress;

namespace {

SocketAddress addressOf(const char* host, std::uint16_t port) {
    sockaddr_storage storage{};
    if (std::strchr(host, ':')) {
        auto& a = reinterpret_cast<sockaddr_in6&>(storage);
        a.sin6_family = AF_INET6;
        a.sin6_port = htons(port);
        inet_pton(AF_INET6, host, &a.sin6_addr);
    } else {
        auto& a = reinterpret_cast<sockaddr_in&>(storage);
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        inet_pton(AF_INET, host, &a.sin_addr);
    }
    return *SocketAddress::from(storage);
}

}  // namespace

TEST(OriginalDestination, TellsARedirectedConnectionFromAProxyClientOnTheSamePort) {
    const auto port = addressOf("127.0.0.1", 12334);
    struct Case {
        const char* name;
        std::optional<SocketAddress> original;
        std::optional<SocketAddress> local;
        bool redirected;
    } cases[] = {
        {"redirected IPv4", addressOf("192.0.2.10", 80), port, true},
        {"redirected IPv6", addressOf("2001:db8::10", 22), addressOf("::1", 12334), true},
        {"redirected to the same address, another port", addressOf("127.0.0.1", 25), port, true},
        // A SOCKS5 or HTTP client connecting to the port itself: netfilter's
        // original destination is the port, or there is none at all.
        {"proxy client, tracked", port, port, false},
        {"proxy client, untracked", std::nullopt, port, false},
        {"proxy client on IPv6", addressOf("::1", 12334), addressOf("::1", 12334), false},
        {"no local address", addressOf("192.0.2.10", 80), std::nullopt, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(OriginalDestination::redirected(c.original, c.local), c.redirected) << c.name;
    }
}

TEST(OriginalDestination, APlainLoopbackConnectionIsNotRedirected) {
    const int server = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(server, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(server, 1), 0);
    socklen_t length = sizeof address;
    getsockname(server, reinterpret_cast<sockaddr*>(&address), &length);
    const int client = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_EQ(connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    const int accepted = accept(server, nullptr, nullptr);
    ASSERT_GE(accepted, 0);
    EXPECT_FALSE(OriginalDestination::ofRedirected(accepted));
    close(accepted);
    close(client);
    close(server);
}

TEST(SocketAddress, ReadsMappedIpv4AsIpv4AndWritesBothKinds) {
    EXPECT_EQ(addressOf("::ffff:192.0.2.1", 80), addressOf("192.0.2.1", 80));
    EXPECT_EQ(addressOf("192.0.2.1", 80).text(), "192.0.2.1:80");
    EXPECT_EQ(addressOf("2001:db8::1", 443).text(), "[2001:db8::1]:443");
    EXPECT_EQ(addressOf("2001:db8::1", 443).host(), "2001:db8::1");
}

TEST(RedirectPolicy, RoutesByDestinationBypassLanAndTheIpv6Mode) {
    using Route = RedirectPolicy::Route;
    struct Case {
        const char* destination;
        bool bypassLan;
        const char* ipv6Mode;
        Route route;
    } cases[] = {
        {"192.0.2.10", true, "ipv4_only", Route::proxy},
        {"203.0.113.5", false, "ipv4_only", Route::proxy},
        {"192.168.1.1", true, "ipv4_only", Route::direct},
        {"192.168.1.1", false, "ipv4_only", Route::proxy},
        {"10.1.2.3", true, "prefer_ipv4", Route::direct},
        {"172.16.0.1", true, "ipv4_only", Route::direct},
        {"172.32.0.1", true, "ipv4_only", Route::proxy},
        {"169.254.1.1", true, "ipv4_only", Route::direct},
        {"100.64.0.1", true, "ipv4_only", Route::proxy},
        // IPv6: refused at once with ipv4_only, carried in the three others.
        {"2001:db8::1", true, "ipv4_only", Route::refuse},
        {"2001:db8::1", true, "prefer_ipv4", Route::proxy},
        {"2001:db8::1", true, "prefer_ipv6", Route::proxy},
        {"2001:db8::1", true, "ipv6_only", Route::proxy},
        {"fd00::1", true, "ipv4_only", Route::refuse},
        {"fd00::1", true, "prefer_ipv6", Route::direct},
        {"fe80::1", true, "ipv6_only", Route::direct},
        {"fd00::1", false, "prefer_ipv6", Route::proxy},
        {"::ffff:192.168.1.1", true, "ipv4_only", Route::direct},
    };
    for (const auto& c : cases) {
        const auto options =
            RedirectPolicy::fromDocument({{"bypass-lan", c.bypassLan}, {"ipv6-mode", c.ipv6Mode}});
        EXPECT_EQ(RedirectPolicy::route(addressOf(c.destination, 443), options), c.route)
            << c.destination << " bypass-lan " << c.bypassLan << " " << c.ipv6Mode;
    }
}

TEST(RedirectPolicy, TellsWhatTheCorePortDoesWithEachAcceptedConnection) {
    using Handling = RedirectPolicy::Handling;
    const RedirectPolicy::Options lanDirectIpv4Only{true, true};
    const RedirectPolicy::Options lanThroughIpv6Too{false, false};
    struct Case {
        std::optional<SocketAddress> original;
        RedirectPolicy::Options options;
        Handling handling;
    } cases[] = {
        // Came to the port itself: a SOCKS5 or HTTP proxy request follows.
        {std::nullopt, lanDirectIpv4Only, Handling::proxyRequest},
        // DNS whatever the address, the LAN's resolver and IPv6 included.
        {addressOf("192.0.2.53", 53), lanDirectIpv4Only, Handling::dns},
        {addressOf("192.168.1.1", 53), lanDirectIpv4Only, Handling::dns},
        {addressOf("2001:db8::53", 53), lanDirectIpv4Only, Handling::dns},
        {addressOf("203.0.113.80", 80), lanDirectIpv4Only, Handling::proxy},
        {addressOf("192.168.1.1", 22), lanDirectIpv4Only, Handling::direct},
        {addressOf("192.168.1.1", 22), lanThroughIpv6Too, Handling::proxy},
        {addressOf("2001:db8::80", 80), lanDirectIpv4Only, Handling::refuse},
        {addressOf("2001:db8::80", 80), lanThroughIpv6Too, Handling::proxy},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RedirectPolicy::handling(c.original, c.options), c.handling)
            << (c.original ? c.original->text() : "none");
    }
}

TEST(RedirectPolicy, ReadsItsOptionsWithDefaultsForWhatIsMissingOrMistyped) {
    struct Case {
        nlohmann::ordered_json document;
        bool bypassLan;
        bool ipv4Only;
    } cases[] = {
        {nlohmann::ordered_json::object(), true, true},
        {nullptr, true, true},
        {{{"bypass-lan", false}, {"ipv6-mode", "prefer_ipv6"}}, false, false},
        {{{"bypass-lan", "false"}, {"ipv6-mode", "prefer_ipv4"}}, true, false},
        {{{"ipv6-mode", "prefer"}}, true, true},
        {{{"ipv6-mode", 1}}, true, true},
    };
    for (const auto& c : cases) {
        const auto options = RedirectPolicy::fromDocument(c.document);
        EXPECT_EQ(options.bypassLan, c.bypassLan) << c.document.dump();
        EXPECT_EQ(options.ipv4Only, c.ipv4Only) << c.document.dump();
    }
}
