#pragma once

#include <QCoro/QCoroTask>
#include <QHostAddress>
#include <QList>
#include <QString>
#include <QUrl>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <tl/expected.hpp>

#include "core/async/CancellationToken.h"
#include "core/async/TimerScheduler.h"
#include "core/http_client/HttpClientError.h"
#include "core/http_client/HttpJsonResponse.h"
#include "core/http_client/HttpResponse.h"
#include "core/logger/InfraLogger.h"

namespace velqor {

// The application's HTTP client (everything but the account service).
//
// Before every request it probes 127.0.0.1 on the proxy port (the core's
// mixed port): when the port accepts a connection within 5 s, the request
// takes the route "both" (through the HTTP proxy at localhost on the port,
// directly when the proxy cannot be reached), otherwise the route "direct".
// Connect and receive time-outs are the constructor's time-out each. A failed
// request is retried up to three times after 1, 2 and 3 s (HttpRetryPolicy),
// on the same route; a failure that asking again cannot mend is final (a
// redirect to an address that is no web address, more than 5 redirects in a
// row, a body over its limit, a redirect inwards). Redirects are followed
// here, not by the network layer: the authorisation header goes only to the
// origin of the requested URL, and a redirect may not lead to an address
// more internal than the one of the server that sent it (NetworkScope),
// judged on the addresses its name resolves to: public to private,
// link-local or loopback, and private to loopback, are refused, while
// loopback to loopback and private to private stay allowed. User information in a URL becomes a
// Basic authorisation header and never appears in an address, a log line or an error text.
//
// Requests run on the calling (UI) thread's event loop; several may be in
// flight at once. A request keeps what it needs alive, so dropping the client
// does not cut requests short. Results are values: nothing throws.
class AppHttpClient : private InfraLogger<AppHttpClient> {
  public:
    using InfraLogger::logger;
    template <class T>
    using Result = tl::expected<T, HttpClientError>;

    static constexpr std::chrono::milliseconds probeTimeout{5000};
    static constexpr int maxRedirects = 5;

    // Resolves a host name to its addresses (none when it does not
    // resolve); by default the system's resolver, within the client's
    // time-out.
    using HostLookup = std::function<QCoro::Task<QList<QHostAddress>>(QString host)>;

    // Optional bounds on one download.
    struct DownloadLimits {
        // Body bytes taken from one answer; a longer body, or an announced
        // length over it, fails the download at once (final, not retried).
        // The network layer holds no more than a small read buffer of it
        // meanwhile. Negative: no limit.
        qint64 maxBodyBytes = -1;
        // From the first request to the last byte, retry waits included; when
        // it passes, the download fails as timed out. Zero: no limit.
        std::chrono::milliseconds totalTime{0};
    };

    // `scheduler` runs the probe's and the requests' time-outs and the
    // retry waits; it must outlive the client and its requests.
    AppHttpClient(std::chrono::milliseconds timeout, QString userAgent,
                  TimerScheduler& scheduler = TimerScheduler::system());
    ~AppHttpClient();
    AppHttpClient(const AppHttpClient&) = delete;
    AppHttpClient& operator=(const AppHttpClient&) = delete;

    std::chrono::milliseconds timeout() const;
    const QString& userAgent() const;
    // The proxy port, 0 until set.
    int port() const;
    // Stores the port for the next request; logs debug "setting proxy port: [<port>]".
    void setProxyPort(int port);
    // The route "both"'s rule for the current port: "PROXY localhost:<port>; DIRECT".
    QString proxyRule() const;
    // Replaces the resolver that redirects are judged with (tests give
    // names addresses of their own).
    void setHostLookup(HostLookup lookup);

    // Whether 127.0.0.1 accepts a TCP connection on `port` within 5 s (the
    // connection is closed at once). Never fails: any error means false.
    QCoro::Task<bool> isPortOpen(int port) const;

    // GET; any status outside 200 to 299 is a badResponse failure.
    QCoro::Task<Result<HttpResponse>> get(QUrl url, CancellationToken token = {});
    // GET with the body decoded as JSON; a body that does not decode is an
    // `unknown` failure marked as malformed data (not retried).
    QCoro::Task<Result<HttpJsonResponse>> getJson(QUrl url, CancellationToken token = {});
    // GET whose body goes to the file at `savePath` (parent folders are
    // created; the file is replaced atomically and only by a complete 2xx
    // body, and is readable by its owner only from the moment it exists). `userAgent` replaces the
    // default for this request.
    QCoro::Task<Result<HttpResponse>> download(QUrl url, QString savePath, CancellationToken token,
                                               std::optional<QString> userAgent = std::nullopt);
    // The same within `limits`.
    QCoro::Task<Result<HttpResponse>> download(QUrl url, QString savePath, CancellationToken token,
                                               std::optional<QString> userAgent,
                                               DownloadLimits limits);

    // What a request shares with the client (defined in the source file).
    struct Core;

  private:
    std::shared_ptr<Core> core_;
};

}  // namespace velqor
