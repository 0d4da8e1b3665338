/*
 * Runs GET requests as coroutines in nested layers. perform checks the address and applies the
 * total time limit, performWithin probes the proxy port once and repeats failed attempts, attempt
 * follows redirects hop by hop, and sendOnRoute does one transfer through the proxy or directly.
 * Downloads stream into a temporary file that replaces its target after a 2xx answer, with the
 * disk flush on the thread pool. The layers share one Core, which each coroutine holds by
 * shared_ptr across its waits.
 */
#include "core/http_client/AppHttpClient.h"

#include <QDir>
#include <QFileInfo>
#include <QHostAddress>
#include <QHostInfo>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkRequest>
#include <QTcpSocket>
#include <QTemporaryFile>
#include <QThread>
#include <atomic>
#include <cerrno>
#include <cstring>

#include <unistd.h>

#include "core/async/Completer.h"
#include "core/async/Delay.h"
#include "core/async/RunOffThread.h"
#include "core/http_client/HttpRequestOptions.h"
#include "core/http_client/HttpRetryPolicy.h"
#include "core/http_client/HttpTransfer.h"
#include "core/http_client/MixedPortProxyFactory.h"
#include "core/http_client/NetworkScope.h"
#include "platform/json/BoundedJson.h"

namespace velqor {

// One network manager for each route, plus the settings both use. Coroutines take the shared_ptr
// by value, because a reference to the client could dangle after a wait.
struct AppHttpClient::Core {
    std::chrono::milliseconds timeout;
    QString userAgent;
    TimerScheduler* scheduler;
    AppHttpClient::HostLookup lookup;
    // The proxy factory holds this same atomic, so a new port reaches it without rebuilding the
    // manager. 0 means that no port is set.
    std::shared_ptr<std::atomic<int>> port = std::make_shared<std::atomic<int>>(0);
    std::unique_ptr<QNetworkAccessManager> direct = std::make_unique<QNetworkAccessManager>();
    std::unique_ptr<QNetworkAccessManager> both = std::make_unique<QNetworkAccessManager>();
};

namespace {

enum class Route { direct, both };

using Headers = QList<QPair<QByteArray, QByteArray>>;

// Other 3xx statuses, such as 304, are not followed and end as a bad response.
bool isRedirect(int status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

bool isWebScheme(const QUrl& url) {
    const auto scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

// The given headers are set after User-Agent, and setRawHeader replaces an earlier value of the
// same name, so a user agent among them wins over the default.
QNetworkRequest makeRequest(const QUrl& url, const Headers& headers, const QString& userAgent) {
    QNetworkRequest request(url);
    // Redirects are ours to follow (Qt's policies would re-send the
    // authorisation header to another origin); no cookies are kept.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setRawHeader(QByteArrayLiteral("User-Agent"), userAgent.toUtf8());
    for (const auto& [name, value] : headers) {
        request.setRawHeader(name, value);
    }
    return request;
}

HttpClientError unknownError(QString message) {
    return HttpClientError(HttpClientError::Kind::unknown, std::move(message));
}

// Where a download's body goes: a temporary file beside the target, created
// for the owner only (downloads hold subscriptions and their credentials),
// renamed over the target only when the whole 2xx body arrived. Dropped
// unfinished, the temporary file is removed.
struct FileTarget {
    // Only sets the names; the file appears at the first open(). The Xs are the part
    // QTemporaryFile fills in, and keeping the same folder lets the rename stay within one file
    // system.
    explicit FileTarget(const QString& path)
        : target(path), file(path + QStringLiteral(".XXXXXX")) {}
    QString target;
    QTemporaryFile file;
    bool opened = false;
    bool failed = false;

    bool open() {
        // The outcome is remembered either way: later pieces reuse the open file, and after a
        // failure open() keeps answering false without another try.
        if (!opened && !failed) {
            QDir().mkpath(QFileInfo(target).absolutePath());
            opened = file.open();
            failed = !opened;
        }
        return opened;
    }
    // Opens on the first piece. A short write counts as a failure, as on a full disk.
    bool write(const QByteArray& piece) { return open() && file.write(piece) == piece.size(); }
    // Flushes the body to the disk and renames it over the target.
    std::optional<QString> commit() {
        // flush() empties Qt's buffer into the kernel and fsync() moves it to the disk. Both come
        // before the rename, so that a crash cannot leave the target's name on a half-written
        // body.
        if (!file.flush() || ::fsync(file.handle()) != 0) {
            return file.errorString();
        }
        // The system call is used because it atomically replaces an existing target, while
        // QFile::rename refuses to overwrite one.
        if (::rename(QFile::encodeName(file.fileName()).constData(),
                     QFile::encodeName(target).constData()) != 0) {
            return QString::fromLocal8Bit(std::strerror(errno));
        }
        file.setAutoRemove(false);  // it is the target now
        return std::nullopt;
    }
};

// Commits the body to its target on the thread pool: the flush to disk can
// take long on a busy disk and the event loop goes on meanwhile. The
// transfer has ended, so nothing else touches the file; it is detached from
// this thread while the pool has it (a file needs no events), and the
// awaiting coroutine keeps it alive. Answers the reason when the body cannot
// be written.
QCoro::Task<std::optional<QString>> commitOffThread(std::shared_ptr<FileTarget> target) {
    // An empty body may never have reached write(), so the file is opened here if needed: a 200
    // with no bytes still gives an empty target.
    if (!target->open()) {
        co_return target->file.errorString();
    }
    target->file.moveToThread(nullptr);
    FileTarget* const file = target.get();
    auto commit = [file]() -> std::optional<QString> { return file->commit(); };
    auto failure = co_await runOffThread(std::move(commit));
    // Qt lets a thread pull in an object only when that object belongs to no thread, which the
    // move to null above arranged.
    target->file.moveToThread(QThread::currentThread());
    co_return failure;
}

// One hop on one route: through the proxy first on the route "both", then
// directly when the proxy could not be reached.
QCoro::Task<HttpTransfer::Outcome> sendOnRoute(std::shared_ptr<AppHttpClient::Core> core,
                                               Route route, QNetworkRequest request,
                                               CancellationToken token,
                                               std::shared_ptr<FileTarget> target,
                                               qint64 maxBodyBytes) {
    // Stays empty without a target, and the body is then kept in the response, where performJson
    // reads it.
    HttpTransfer::Sink sink;
    if (target) {
        sink = [target](const QByteArray& piece) { return target->write(piece); };
    }
    HttpTransfer::Exchange exchange;
    exchange.connectTimeout = core->timeout;
    exchange.receiveTimeout = core->timeout;
    exchange.maxBodyBytes = maxBodyBytes;
    if (route == Route::both) {
        auto outcome = co_await HttpTransfer::send(core->both.get(), request, exchange,
                                                   *core->scheduler, token, sink);
        // Going direct is limited to failures to connect with nothing answered. A receive time-out
        // through the proxy, for example, is returned as it is, so a request the proxy may have
        // passed on is not sent twice within the hop.
        const bool unreachable =
            !outcome.result && !outcome.answered &&
            (outcome.result.error().kind() == HttpClientError::Kind::connectionError ||
             outcome.result.error().kind() == HttpClientError::Kind::connectionTimeout);
        if (!unreachable) {
            co_return outcome;
        }
    }
    // Reached on the route "direct" or after an unreachable proxy. The direct try gets the full
    // time-outs again, so a hop can take longer than one connect time-out.
    co_return co_await HttpTransfer::send(core->direct.get(), request, exchange, *core->scheduler,
                                          token, sink);
}

// The system's resolver, within `limit`: the addresses of `host`, none when
// it does not resolve in time.
QCoro::Task<QList<QHostAddress>> systemLookup(QString host, std::chrono::milliseconds limit,
                                              TimerScheduler* scheduler) {
    // The resolver's callback and the timer each hold a copy, and either one can end the wait.
    Completer<QList<QHostAddress>> done;
    // Lives in the coroutine frame as the lookup's context: if the frame is destroyed first, Qt
    // does not call the callback.
    auto context = std::make_unique<QObject>();
    const int id = QHostInfo::lookupHost(host, context.get(), [done](const QHostInfo& info) {
        done.complete(info.error() == QHostInfo::NoError ? info.addresses()
                                                         : QList<QHostAddress>());
    });
    auto timer = scheduler->schedule(limit, [done, id] {
        // Stops the lookup before the wait ends with an empty list, which callers read as "does
        // not resolve".
        QHostInfo::abortHostLookup(id);
        done.complete({});
    });
    auto addresses = co_await done.future();
    timer.cancel();
    co_return addresses;
}

// The scope of `host`'s addresses; none when it does not resolve.
QCoro::Task<std::optional<NetworkScope::Scope>> scopeOfHost(
    std::shared_ptr<AppHttpClient::Core> core, QString host) {
    QHostAddress literal;
    if (literal.setAddress(host)) {
        co_return NetworkScope::of(literal);
    }
    const auto addresses = co_await core->lookup(host);
    if (addresses.isEmpty()) {
        co_return std::nullopt;
    }
    co_return NetworkScope::innermostOf(addresses);
}

// Why a redirect from `from` to `to` is refused: when `to` lies more
// internal than `from`. A sender that does not resolve (a name only the
// proxy knows) counts as public; a target that does not resolve is not
// judged (the request to it fails by itself, or only the proxy reaches it).
QCoro::Task<std::optional<QString>> inwardRedirect(std::shared_ptr<AppHttpClient::Core> core,
                                                   QUrl from, QUrl to) {
    const QString toHost = to.host();
    // The target is looked up first, because a public or unresolved one settles the matter without
    // a lookup of the sender.
    const auto target = co_await scopeOfHost(core, toHost);
    if (!target || *target == NetworkScope::Scope::publicInternet) {
        co_return std::nullopt;
    }
    const QString fromHost = from.host();
    const auto resolved = co_await scopeOfHost(core, fromHost);
    const auto sender = resolved.value_or(NetworkScope::Scope::publicInternet);
    // Relies on the Scope values growing from public inwards. Private to private compares equal
    // and passes; private to loopback is greater and is refused.
    if (*target <= sender) {
        co_return std::nullopt;
    }
    co_return QStringLiteral("redirect from a %1 address to a %2 one refused [%3]")
        .arg(NetworkScope::nameOf(sender), NetworkScope::nameOf(*target), from.toString());
}

// One attempt: the request and the redirects it leads to.
QCoro::Task<tl::expected<HttpResponse, HttpClientError>> attempt(
    std::shared_ptr<AppHttpClient::Core> core, Route route, HttpRequestOptions options,
    CancellationToken token, QString savePath, qint64 maxBodyBytes) {
    // Moves along with the redirects, while options.url stays the requested address, which the
    // "too many redirects" text names.
    QUrl current = options.url;
    for (int redirects = 0;; ++redirects) {
        // Each hop gets a new temporary file, so bytes from a redirect's own body cannot mix with
        // the final one. The previous file is removed when its last holder lets go.
        std::shared_ptr<FileTarget> target;
        if (!savePath.isEmpty()) {
            target = std::make_shared<FileTarget>(savePath);
        }
        // The headers are worked out anew for each hop, since the authorisation header depends on
        // the origin of the current address.
        const auto request = makeRequest(current, options.headersFor(current), core->userAgent);
        auto outcome = co_await sendOnRoute(core, route, request, token, target, maxBodyBytes);
        if (!outcome.result) {
            co_return tl::unexpected(std::move(outcome.result.error()));
        }
        auto& response = *outcome.result;
        const QByteArray location = response.header(QByteArrayLiteral("Location"));
        // A redirect status without a Location falls through to the status check below and fails
        // as a bad response.
        if (isRedirect(response.statusCode) && !location.isEmpty()) {
            const QUrl next =
                current.resolved(QUrl::fromEncoded(location)).adjusted(QUrl::RemoveUserInfo);
            if (!isWebScheme(next) || !next.isValid() || next.host().isEmpty()) {
                co_return tl::unexpected(
                    HttpClientError(HttpClientError::Kind::unsupportedRedirect,
                                    QStringLiteral("redirect to an unsupported address from [%1]")
                                        .arg(current.toString())));
            }
            // The count is of redirects already followed: with a maximum of 5, the sixth redirect
            // fails, after six requests.
            if (redirects >= AppHttpClient::maxRedirects) {
                co_return tl::unexpected(HttpClientError(
                    HttpClientError::Kind::tooManyRedirects,
                    QStringLiteral("too many redirects [%1]").arg(options.url.toString())));
            }
            // Comes after the cheaper checks, as it may need two lookups. The sender is the
            // current hop, not the first address, so each step of a chain is judged against the
            // server that sent it.
            if (auto inward = co_await inwardRedirect(core, current, next)) {
                co_return tl::unexpected(HttpClientError(HttpClientError::Kind::unsupportedRedirect,
                                                         std::move(*inward)));
            }
            current = next;
            continue;
        }
        if (response.statusCode < 200 || response.statusCode >= 300) {
            // Built before the call below, which moves the response away.
            const QString message = QStringLiteral("the server answered [%1] for [%2]")
                                        .arg(response.statusCode)
                                        .arg(current.toString());
            co_return tl::unexpected(HttpClientError::badResponse(std::move(response), message));
        }
        // Only a 2xx answer gets here, so a redirect or an error status leaves an existing target
        // file untouched.
        if (target) {
            const auto failure = co_await commitOffThread(target);
            if (failure) {
                co_return tl::unexpected(
                    unknownError(QStringLiteral("cannot write the download to [%1]: %2")
                                     .arg(savePath, *failure)));
            }
        }
        co_return std::move(response);
    }
}

// Tries a TCP connection to the IPv4 loopback address. Success, a socket error and the time limit
// all complete the same Completer, so the wait ends in each case.
QCoro::Task<bool> probePort(int port, std::chrono::milliseconds limit, TimerScheduler& scheduler) {
    // An unset port (0) answers at once without a socket. The upper bound protects the cast to
    // quint16 below, where 65536 would turn into 0.
    if (port <= 0 || port > 65535) {
        co_return false;
    }
    auto socket = std::make_unique<QTcpSocket>();
    // Otherwise an application-wide proxy could carry the probe, and the answer would not be about
    // the local port.
    socket->setProxy(QNetworkProxy(QNetworkProxy::NoProxy));
    Completer<bool> done;
    QObject::connect(socket.get(), &QTcpSocket::connected, [done] { done.complete(true); });
    QObject::connect(socket.get(), &QTcpSocket::errorOccurred,
                     [done](QAbstractSocket::SocketError) { done.complete(false); });
    auto timer = scheduler.schedule(limit, [done] { done.complete(false); });
    socket->connectToHost(QHostAddress(QHostAddress::LocalHost), static_cast<quint16>(port));
    const bool open = co_await done.future();
    timer.cancel();
    // This is QObject::disconnect(), which detaches the signal handlers and not the connection;
    // abort() then closes the socket without reaching them.
    socket->disconnect();
    socket->abort();
    // The coroutine may have been resumed from inside one of the socket's own signals, so deleting
    // it here directly could destroy the sender during its emit.
    socket.release()->deleteLater();
    co_return open;
}

QCoro::Task<tl::expected<HttpResponse, HttpClientError>> performWithin(
    std::shared_ptr<AppHttpClient::Core> core, HttpRequestOptions options, CancellationToken token,
    QString savePath, qint64 maxBodyBytes) {
    // Probed once for each request: all retries keep this route, even if the proxy starts or stops
    // meanwhile.
    const bool open =
        co_await probePort(core->port->load(), AppHttpClient::probeTimeout, *core->scheduler);
    const Route route = open ? Route::both : Route::direct;
    // Retry 0 is the first try. With three retries allowed there are at most four attempts, and
    // retry + 1 passes 1, 2 and 3 to waitBefore.
    for (int retry = 0;; ++retry) {
        auto result = co_await attempt(core, route, options, token, savePath, maxBodyBytes);
        // A success, an exhausted count and a final failure all return the latest result; earlier
        // failures are dropped.
        if (result || retry >= HttpRetryPolicy::maxRetries ||
            !HttpRetryPolicy::shouldRetry(result.error())) {
            co_return result;
        }
        if (!co_await delay(HttpRetryPolicy::waitBefore(retry + 1), token, *core->scheduler)) {
            co_return result;  // cancelled while waiting: the last failure stands
        }
    }
}

// The common path of get, getJson and download. An empty savePath means that no file is written.
QCoro::Task<tl::expected<HttpResponse, HttpClientError>> perform(
    std::shared_ptr<AppHttpClient::Core> core, QUrl url, std::optional<QString> userAgent,
    CancellationToken token, QString savePath,
    AppHttpClient::DownloadLimits limits = AppHttpClient::DownloadLimits()) {
    auto options = HttpRequestOptions::of(url, userAgent);
    // Checks and texts use options.url and not url, because user information has been taken out of
    // the former. A bad address fails here, before the probe.
    if (!options.url.isValid() || !isWebScheme(options.url) || options.url.host().isEmpty()) {
        co_return tl::unexpected(
            unknownError(QStringLiteral("unsupported address [%1]").arg(options.url.toString())));
    }
    // Without a time limit no timer or second token is needed, and the caller's token goes
    // straight through.
    if (limits.totalTime.count() <= 0) {
        co_return co_await performWithin(core, std::move(options), std::move(token), savePath,
                                         limits.maxBodyBytes);
    }
    // The time limit cancels the request through a token of its own, which
    // the caller's token also cancels.
    const CancellationToken bounded;
    // Tells the two reasons for a cancelled request apart. It is shared because the timer's
    // callback sets it while this coroutine is suspended.
    const auto passed = std::make_shared<bool>(false);
    // Forwarding goes one way: the deadline cancels only the inner token, so the caller's token,
    // which may serve other requests, is left alone.
    auto forward = token.onCancel([bounded] { bounded.cancel(); });
    auto deadline = core->scheduler->schedule(limits.totalTime, [bounded, passed] {
        *passed = true;
        bounded.cancel();
    });
    // Copied now, since options is moved into the call below and the address is needed for the
    // error text.
    const QUrl where = options.url;
    auto result =
        co_await performWithin(core, std::move(options), bounded, savePath, limits.maxBodyBytes);
    // Both are released once the result is in, so that neither the timer nor the caller's token
    // acts on a finished request.
    deadline.cancel();
    forward.cancel();
    // A result that arrived despite the deadline stands, and a cancel by the caller takes
    // precedence over the time-out. Only the remaining case is rewritten, as the inner failure
    // would otherwise read as a cancellation.
    if (!result && *passed && !token.isCancelled()) {
        co_return tl::unexpected(
            HttpClientError(HttpClientError::Kind::receiveTimeout,
                            QStringLiteral("the download did not end within [%1ms] [%2]")
                                .arg(limits.totalTime.count())
                                .arg(where.toString()))
                .withNetworkError(QNetworkReply::TimeoutError));
    }
    co_return result;
}

// Decoding happens after perform has returned, outside the retry loop, so a malformed body is not
// requested again.
QCoro::Task<tl::expected<HttpJsonResponse, HttpClientError>> performJson(
    std::shared_ptr<AppHttpClient::Core> core, QUrl url, CancellationToken token) {
    auto result = co_await perform(std::move(core), std::move(url), std::nullopt, std::move(token),
                                   QString());
    if (!result) {
        co_return tl::unexpected(std::move(result.error()));
    }
    // The view points into result->body without copying, so the response must stay in place until
    // parsing ends; it is moved out only in the last line.
    auto data = platform::BoundedJson::parseOrdered(
        std::string_view(result->body.constData(), result->body.size()));
    if (!data) {
        co_return tl::unexpected(unknownError(QStringLiteral("the response is not JSON [%1]: %2")
                                                  .arg(result->url.toString(), data.error()))
                                     .asMalformedData());
    }
    co_return HttpJsonResponse{std::move(*result), std::move(*data)};
}

}  // namespace

AppHttpClient::AppHttpClient(std::chrono::milliseconds timeout, QString userAgent,
                             TimerScheduler& scheduler)
    : core_(std::make_shared<Core>(Core{.timeout = timeout,
                                        .userAgent = std::move(userAgent),
                                        .scheduler = &scheduler,
                                        .lookup = {}})) {
    core_->direct->setProxy(QNetworkProxy(QNetworkProxy::NoProxy));
    core_->direct->setAutoDeleteReplies(false);
    // The manager takes ownership of the factory, so the plain new needs no matching delete.
    core_->both->setProxyFactory(new MixedPortProxyFactory(core_->port));
    core_->both->setAutoDeleteReplies(false);
    // Captures the time-out and the scheduler instead of core_: a lambda stored in Core that held
    // core_ would keep it alive forever.
    core_->lookup = [timeout, scheduler = &scheduler](QString host) {
        return systemLookup(std::move(host), timeout, scheduler);
    };
}

AppHttpClient::~AppHttpClient() = default;

std::chrono::milliseconds AppHttpClient::timeout() const {
    return core_->timeout;
}

const QString& AppHttpClient::userAgent() const {
    return core_->userAgent;
}

int AppHttpClient::port() const {
    return core_->port->load();
}

void AppHttpClient::setProxyPort(int port) {
    // Read by the probe of each later request. A request already past its probe keeps its route.
    core_->port->store(port);
    logger().debug(QStringLiteral("setting proxy port: [%1]").arg(port));
}

QString AppHttpClient::proxyRule() const {
    return MixedPortProxyFactory::ruleText(port());
}

void AppHttpClient::setHostLookup(HostLookup lookup) {
    // Replaced in the shared Core, so requests in flight use the new resolver from their next
    // lookup on.
    core_->lookup = std::move(lookup);
}

QCoro::Task<bool> AppHttpClient::isPortOpen(int port) const {
    // Takes the scheduler by reference and nothing else from the client, so the probe can finish
    // after the client is gone.
    return probePort(port, probeTimeout, *core_->scheduler);
}

QCoro::Task<AppHttpClient::Result<HttpResponse>> AppHttpClient::get(QUrl url,
                                                                    CancellationToken token) {
    // Passing core_ by value is what gives the request its own share of the Core; the other
    // request methods do the same.
    return perform(core_, std::move(url), std::nullopt, std::move(token), QString());
}

QCoro::Task<AppHttpClient::Result<HttpJsonResponse>> AppHttpClient::getJson(
    QUrl url, CancellationToken token) {
    return performJson(core_, std::move(url), std::move(token));
}

QCoro::Task<AppHttpClient::Result<HttpResponse>> AppHttpClient::download(
    QUrl url, QString savePath, CancellationToken token, std::optional<QString> userAgent) {
    return perform(core_, std::move(url), std::move(userAgent), std::move(token),
                   std::move(savePath));
}

QCoro::Task<AppHttpClient::Result<HttpResponse>> AppHttpClient::download(
    QUrl url, QString savePath, CancellationToken token, std::optional<QString> userAgent,
    DownloadLimits limits) {
    // Differs from the overload above only in the limits, whose defaults there mean no bound on
    // size or time.
    return perform(core_, std::move(url), std::move(userAgent), std::move(token),
                   std::move(savePath), limits);
}

}  // namespace velqor
