#include "engine/LatencyProbe.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <random>
#include <vector>

#include "front/ProxyAddress.h"
#include "front/TrojanRequest.h"

namespace velqor::proxycore {

namespace {

using Clock = std::chrono::steady_clock;

// A socket to the inbound whose every step is bounded by one deadline.
class ProbeSocket {
  public:
    // The deadline is a point in time, not a span per step, so a slow connect leaves less time for
    // the reads after it.
    explicit ProbeSocket(Clock::time_point deadline) : deadline_(deadline) {}
    ~ProbeSocket() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    // The object owns its descriptor; a copy would close the same number a second time, by then
    // perhaps another thread's socket.
    ProbeSocket(const ProbeSocket&) = delete;
    ProbeSocket& operator=(const ProbeSocket&) = delete;

    // Meant to be called once per object, since it overwrites `fd_` without closing an earlier
    // one. The socket is non-blocking so that connect, send and recv return at once and the
    // waiting happens in `wait`, under the deadline.
    bool connectLoopback(int port) {
        fd_ = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd_ < 0) {
            return false;
        }
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
            return true;
        }
        if (errno != EINPROGRESS || !wait(POLLOUT)) {
            return false;
        }
        // A socket turns writable when a pending connect fails as well as when it succeeds;
        // SO_ERROR tells the two apart.
        int error = 0;
        socklen_t length = sizeof error;
        getsockopt(fd_, SOL_SOCKET, SO_ERROR, &error, &length);
        return error == 0;
    }

    bool sendAll(const std::string& data) {
        std::size_t done = 0;
        while (done < data.size()) {
            // send may take only part of the data, so `done` moves on by what was taken.
            // MSG_NOSIGNAL turns a connection closed by the peer into an error return instead of a
            // SIGPIPE that would end the process.
            const ssize_t n = send(fd_, data.data() + done, data.size() - done, MSG_NOSIGNAL);
            if (n > 0) {
                done += static_cast<std::size_t>(n);
            } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
                if (!wait(POLLOUT)) {
                    return false;
                }
            } else {
                return false;
            }
        }
        return true;
    }

    // Appends what arrives to `into`; false at the end, on error or time-out.
    bool receiveSome(std::string& into) {
        char buffer[4096];
        for (;;) {
            const ssize_t n = recv(fd_, buffer, sizeof buffer, 0);
            if (n > 0) {
                into.append(buffer, static_cast<std::size_t>(n));
                return true;
            }
            if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
                if (!wait(POLLIN)) {
                    return false;
                }
                continue;
            }
            return false;
        }
    }

    // `count` is the total size `into` must reach, not a number of further bytes. It can end up
    // larger, because one receiveSome appends whatever has arrived, up to 4096 bytes.
    bool receiveExactly(std::string& into, std::size_t count) {
        while (into.size() < count) {
            if (!receiveSome(into)) {
                return false;
            }
        }
        return true;
    }

  private:
    // Waits for `events` for as long as the deadline still allows. The remainder is cut to whole
    // milliseconds, so 0.9 ms left counts as 0 and gives false; this also keeps a negative number,
    // which poll takes as "wait forever", away from it. An error or hang-up on the socket also
    // makes poll return 1, and the next send or recv then reports it.
    bool wait(short events) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline_ - Clock::now());
        if (left.count() <= 0) {
            return false;
        }
        pollfd fd{fd_, events, 0};
        return poll(&fd, 1, static_cast<int>(left.count())) == 1;
    }

    // -1 until connectLoopback has opened a socket; the destructor relies on it.
    int fd_ = -1;
    Clock::time_point deadline_;
};

// SOCKS5 without authentication, CONNECT to host:port by name.
bool socksConnect(ProbeSocket& socket, const LatencyProbe::Url& url) {
    // The name's length travels in a single byte, hence at most 255. The literals are given their
    // lengths because they contain zero bytes, at which a plain C string would end.
    if (url.host.size() > 255 || !socket.sendAll(std::string("\x05\x01\x00", 3))) {
        return false;
    }
    std::string answer;
    if (!socket.receiveExactly(answer, 2) || answer[0] != 0x05 || answer[1] != 0x00) {
        return false;
    }
    std::string request("\x05\x01\x00\x03", 4);
    request += static_cast<char>(url.host.size());
    request += url.host;
    // The port goes high byte first: 443 is 0x01BB and is sent as 01 BB.
    request += static_cast<char>((url.port >> 8) & 0xFF);
    request += static_cast<char>(url.port & 0xFF);
    if (!socket.sendAll(request)) {
        return false;
    }
    answer.clear();
    // Five bytes are the least that settle the reply's length: the fourth is the address type and,
    // for a name, the fifth is that name's length. The second is the result, 0 for success.
    if (!socket.receiveExactly(answer, 5) || answer[1] != 0x00) {
        return false;
    }
    // Whole reply: 4 bytes of head, the address, 2 bytes of port. That is 10 bytes for IPv4 and 22
    // for IPv6; a 9-byte name gives 4 + 1 + 9 + 2 = 16.
    std::size_t length = 0;
    switch (answer[3]) {
        case 0x01:
            length = 4 + 4 + 2;
            break;
        case 0x04:
            length = 4 + 16 + 2;
            break;
        case 0x03:
            length = 4 + 1 + static_cast<unsigned char>(answer[4]) + 2;
            break;
        default:
            return false;
    }
    // The reply has to be read to its end, or its last bytes would later be taken for the start of
    // the test server's answer.
    return socket.receiveExactly(answer, length);
}

// Opens the way to the URL's host: a trojan request needs no answer.
bool openRoute(ProbeSocket& socket, const LatencyProbe::Route& route,
               const LatencyProbe::Url& url) {
    if (route.port <= 0 || !socket.connectLoopback(route.port)) {
        return false;
    }
    if (route.key.empty()) {
        return socksConnect(socket, url);
    }
    // The cast loses nothing, as parseUrl lets only ports 1 to 65535 through. True here means that
    // the header was handed to the socket; whether the host can be reached shows only when its
    // answer is awaited.
    const auto destination = ProxyAddress::fromHost(url.host, static_cast<std::uint16_t>(url.port));
    return destination && socket.sendAll(TrojanRequest::header(
                              route.key, TrojanRequest::Command::connect, *destination));
}

// Appends the low 16 bits, high byte first, as TLS writes its lengths: 300 becomes 01 2C.
void putShort(std::string& out, std::size_t value) {
    out += static_cast<char>((value >> 8) & 0xFF);
    out += static_cast<char>(value & 0xFF);
}

// A TLS 1.2 ClientHello for `host` that any TLS server answers.
std::string clientHello(const std::string& host) {
    // One generator per thread, seeded at its first use, so probes running in parallel need no
    // lock.
    static thread_local std::mt19937 random{std::random_device{}()};
    std::string extensions;
    // server_name
    std::string name;
    // Three lengths are nested here, so the inner parts are built first. For a host of 9 bytes,
    // `name` is 1 + 2 + 9 = 12 bytes, `list` is 2 + 12 = 14, and the extension announces 14.
    name += '\x00';
    putShort(name, host.size());
    name += host;
    std::string list;
    putShort(list, name.size());
    list += name;
    putShort(extensions, 0x0000);
    putShort(extensions, list.size());
    extensions += list;
    // supported_groups: x25519, secp256r1, secp384r1
    extensions += std::string("\x00\x0a\x00\x08\x00\x06\x00\x1d\x00\x17\x00\x18", 12);
    // ec_point_formats: uncompressed
    extensions += std::string("\x00\x0b\x00\x02\x01\x00", 6);
    // signature_algorithms
    extensions +=
        std::string("\x00\x0d\x00\x0e\x00\x0c\x04\x03\x08\x04\x04\x01\x05\x03\x08\x05\x05\x01", 18);

    // The version offered is TLS 1.2 and no supported_versions extension is added, so a server
    // does not choose TLS 1.3.
    std::string body("\x03\x03", 2);
    for (int i = 0; i < 32; ++i) {
        body += static_cast<char>(random() & 0xFF);
    }
    body += '\x00';  // no session id
    const std::string suites("\xc0\x2b\xc0\x2f\xc0\x2c\xc0\x30\xcc\xa9\xcc\xa8\x00\x9c\x00\x9d",
                             16);
    putShort(body, suites.size());
    body += suites;
    body += std::string("\x01\x00", 2);  // null compression
    putShort(body, extensions.size());
    body += extensions;

    std::string handshake("\x01", 1);
    // A handshake length has three bytes; the zero is the highest, and putShort adds the other
    // two.
    handshake += '\x00';
    putShort(handshake, body.size());
    handshake += body;
    std::string record("\x16\x03\x01", 3);
    putShort(record, handshake.size());
    record += handshake;
    return record;
}

// The lambda takes unsigned char because tolower is undefined for negative values, which a plain
// char above 0x7F can have.
std::string lowered(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

}  // namespace

std::optional<LatencyProbe::Url> LatencyProbe::parseUrl(const std::string& text) {
    Url url;
    std::string rest;
    const std::string lower = lowered(text.substr(0, 8));
    if (lower.rfind("http://", 0) == 0) {
        rest = text.substr(7);
        url.port = 80;
    } else if (lower.rfind("https://", 0) == 0) {
        rest = text.substr(8);
        url.secure = true;
        url.port = 443;
    } else {
        return std::nullopt;
    }
    const auto slash = rest.find_first_of("/?#");
    std::string authority = rest.substr(0, slash);
    url.target = slash == std::string::npos ? "/" : rest.substr(slash);
    if (const auto hash = url.target.find('#'); hash != std::string::npos) {
        url.target.resize(hash);
    }
    if (url.target.empty() || url.target.front() != '/') {
        url.target.insert(url.target.begin(), '/');
    }
    if (const auto at = authority.rfind('@'); at != std::string::npos) {
        authority = authority.substr(at + 1);
    }
    std::string portText;
    // An IPv6 address has colons of its own, so only a colon right after the closing bracket
    // starts a port. The host is stored without brackets.
    if (!authority.empty() && authority.front() == '[') {
        const auto close = authority.find(']');
        if (close == std::string::npos) {
            return std::nullopt;
        }
        url.host = authority.substr(1, close - 1);
        if (close + 1 < authority.size() && authority[close + 1] == ':') {
            portText = authority.substr(close + 2);
        }
    } else if (const auto colon = authority.rfind(':'); colon != std::string::npos) {
        url.host = authority.substr(0, colon);
        portText = authority.substr(colon + 1);
    } else {
        url.host = authority;
    }
    if (!portText.empty()) {
        // At most five digits keeps stoi from overflowing; 99999 still passes here and is refused
        // by the range check. An empty port, as in "host:", keeps the scheme's default.
        if (portText.size() > 5 || !std::all_of(portText.begin(), portText.end(), [](char c) {
                return std::isdigit(static_cast<unsigned char>(c));
            })) {
            return std::nullopt;
        }
        url.port = std::stoi(portText);
        if (url.port < 1 || url.port > 65535) {
            return std::nullopt;
        }
    }
    if (url.host.empty()) {
        return std::nullopt;
    }
    return url;
}

std::optional<std::int32_t> LatencyProbe::measure(const Route& route, const std::string& text,
                                                  std::chrono::milliseconds limit) {
    const auto url = parseUrl(text);
    if (!url) {
        return std::nullopt;
    }
    // The clock starts before the connect, so the result includes opening the route as well as the
    // server's answer.
    const auto begin = Clock::now();
    ProbeSocket socket(begin + limit);
    if (!openRoute(socket, route, *url)) {
        return std::nullopt;
    }
    std::string answer;
    if (url->secure) {
        // Five bytes are a TLS record's header, and its first byte is the record type; the rest of
        // the record is not waited for.
        if (!socket.sendAll(clientHello(url->host)) || !socket.receiveExactly(answer, 5)) {
            return std::nullopt;
        }
        // A handshake record or an alert: either way the server answered.
        if (answer[0] != 0x16 && answer[0] != 0x15) {
            return std::nullopt;
        }
    } else {
        const std::string hostHeader =
            url->port == 80 ? url->host : url->host + ":" + std::to_string(url->port);
        const std::string request = "GET " + url->target + " HTTP/1.1\r\nHost: " + hostHeader +
                                    "\r\nUser-Agent: tavrin-core\r\nAccept: */*\r\n"
                                    "Connection: close\r\n\r\n";
        if (!socket.sendAll(request)) {
            return std::nullopt;
        }
        // Searches the whole answer after each read, since the blank line may arrive split between
        // two reads. The status code is not looked at: a 404 is an answer too.
        while (answer.find("\r\n\r\n") == std::string::npos) {
            if (!socket.receiveSome(answer)) {
                return std::nullopt;
            }
        }
        if (answer.rfind("HTTP/", 0) != 0) {
            return std::nullopt;
        }
    }
    const auto elapsed =
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - begin).count();
    // An answer within the first millisecond would come out as 0 and is reported as 1.
    return static_cast<std::int32_t>(std::max<std::int64_t>(1, elapsed));
}

std::optional<std::string> LatencyProbe::fetch(const Route& route, const std::string& text,
                                               std::chrono::milliseconds limit) {
    const auto url = parseUrl(text);
    if (!url || url->secure) {
        return std::nullopt;
    }
    ProbeSocket socket(Clock::now() + limit);
    if (!openRoute(socket, route, *url)) {
        return std::nullopt;
    }
    const std::string hostHeader =
        url->port == 80 ? url->host : url->host + ":" + std::to_string(url->port);
    if (!socket.sendAll("GET " + url->target + " HTTP/1.1\r\nHost: " + hostHeader +
                        "\r\nUser-Agent: tavrin-core\r\nAccept: application/json\r\n"
                        "Connection: close\r\n\r\n")) {
        return std::nullopt;
    }
    std::string answer;
    // The size is checked before a read, so the answer can pass 64 KiB by less than one 4096-byte
    // buffer. The server's close ends the loop; an error or the deadline ends it too, and what has
    // arrived by then is used.
    while (answer.size() < 64 * 1024 && socket.receiveSome(answer)) {
    }
    const auto end = answer.find("\r\n\r\n");
    // In "HTTP/1.1 200" the status takes characters 9 to 11, hence the minimum of 12, which is
    // tested first because substr throws when its start lies past the end.
    if (answer.rfind("HTTP/1.", 0) != 0 || answer.size() < 12 || answer.substr(9, 3) != "200" ||
        end == std::string::npos) {
        return std::nullopt;
    }
    // Answers to a plain "Connection: close" request; chunked bodies are not
    // expected from a lookup service but are read as they come.
    return answer.substr(end + 4);
}

}  // namespace velqor::proxycore
