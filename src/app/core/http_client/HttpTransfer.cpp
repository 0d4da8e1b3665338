#include "core/http_client/HttpTransfer.h"

#include <QNetworkReply>
#include <QPointer>
#include <QTimer>
#include <functional>

#include "core/async/Completer.h"
#include "core/http_client/HttpBodyDecoder.h"

namespace velqor {

// What one exchange has come to. In a namespace of its own, not the
// anonymous one: the exchange's coroutine keeps it in its frame, where a type
// without linkage makes g++ warn (-Wsubobject-linkage).
namespace httptransfer {

enum class Stop { none, timedOut, cancelled, sinkFailed, tooLarge, headersRefused, undecodable };

struct TransferState {
    bool requestSent = false;
    bool answered = false;
    bool toSink = false;
    Stop stop = Stop::none;
    HttpClientError::Kind timeoutKind = HttpClientError::Kind::connectionTimeout;
    QString timeoutText;
    QByteArray body;
    qint64 maxBodyBytes = -1;
    // Body bytes that arrived (decoded), taken or not.
    qint64 received = 0;
    HttpTransfer::Sink sink;
    Subscription timer;
    Subscription deadline;
    // Whether this exchange offered its own codings, and then the decoder
    // of the answer's coding.
    bool decodes = false;
    std::unique_ptr<HttpBodyDecoder> decoder;
    QString refusal;

    bool overLimit(qint64 bytes) const { return maxBodyBytes >= 0 && bytes > maxBodyBytes; }

    // Takes `piece` of the body as it came, decoding it first when the
    // answer is coded. Sets `stop` when the body passed its limit (counted
    // on decoded bytes), did not decode, or the sink refused a piece.
    void take(const QByteArray& piece) {
        if (!decoder) {
            takeDecoded(piece);
            return;
        }
        const bool decoded = decoder->feed(piece, [this](QByteArrayView out) {
            takeDecoded(out);
            return stop == Stop::none;
        });
        if (!decoded && stop == Stop::none) {
            stop = Stop::undecodable;
        }
    }

    void takeDecoded(QByteArrayView piece) {
        received += piece.size();
        if (overLimit(received)) {
            stop = Stop::tooLarge;
            return;
        }
        if (toSink) {
            if (!sink(piece.toByteArray())) {
                stop = Stop::sinkFailed;
            }
            return;
        }
        body.append(piece);
    }
};

}  // namespace httptransfer

namespace {

using Kind = HttpClientError::Kind;
using httptransfer::Stop;
using httptransfer::TransferState;

HttpClientError failure(Kind kind, QString message,
                        QNetworkReply::NetworkError networkError = QNetworkReply::NoError) {
    return HttpClientError(kind, std::move(message)).withNetworkError(networkError);
}

std::optional<int> statusOf(QNetworkReply* reply) {
    const auto status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    return status.isValid() ? std::optional<int>(status.toInt()) : std::nullopt;
}

bool isSuccessStatus(int status) {
    return status >= 200 && status < 300;
}

Kind kindOfNetworkError(QNetworkReply::NetworkError error) {
    switch (error) {
        case QNetworkReply::SslHandshakeFailedError:
            return Kind::badCertificate;
        case QNetworkReply::OperationCanceledError:
            return Kind::cancel;
        case QNetworkReply::TimeoutError:
            return Kind::receiveTimeout;
        default:
            break;
    }
    if ((error > QNetworkReply::NoError && error < QNetworkReply::ProxyConnectionRefusedError &&
         error != QNetworkReply::InsecureRedirectError) ||
        (error >= QNetworkReply::ProxyConnectionRefusedError &&
         error <= QNetworkReply::UnknownProxyError)) {
        return Kind::connectionError;
    }
    return Kind::unknown;
}

QString timeoutText(Kind kind, std::chrono::milliseconds timeout) {
    const auto ms = QString::number(timeout.count());
    switch (kind) {
        case Kind::connectionTimeout:
            return QStringLiteral("no connection within [%1ms]").arg(ms);
        case Kind::sendTimeout:
            return QStringLiteral("the request was not sent within [%1ms]").arg(ms);
        default:
            return QStringLiteral("no response data within [%1ms]").arg(ms);
    }
}

QNetworkReply* startReply(QNetworkAccessManager* manager, const QNetworkRequest& request,
                          const HttpTransfer::Exchange& exchange) {
    if (exchange.verb == "GET") {
        return manager->get(request);
    }
    if (exchange.verb == "POST") {
        return manager->post(request, exchange.body);
    }
    return manager->sendCustomRequest(request, exchange.verb, exchange.body);
}

}  // namespace

QCoro::Task<HttpTransfer::Outcome> HttpTransfer::run(QNetworkAccessManager* manager,
                                                     QNetworkRequest request,
                                                     std::chrono::milliseconds timeout,
                                                     TimerScheduler& scheduler,
                                                     CancellationToken token, Sink sink) {
    Exchange exchange;
    exchange.connectTimeout = timeout;
    exchange.receiveTimeout = timeout;
    return send(manager, std::move(request), std::move(exchange), scheduler, std::move(token),
                std::move(sink));
}

QCoro::Task<HttpTransfer::Outcome> HttpTransfer::send(QNetworkAccessManager* manager,
                                                      QNetworkRequest request, Exchange exchange,
                                                      TimerScheduler& scheduler,
                                                      CancellationToken token, Sink sink) {
    const QUrl url = request.url();
    if (token.isCancelled()) {
        co_return Outcome{
            tl::unexpected(failure(
                Kind::cancel,
                QStringLiteral("request cancelled [%1]").arg(url.toString(QUrl::RemoveUserInfo)),
                QNetworkReply::OperationCanceledError)),
            false};
    }

    auto state = std::make_shared<TransferState>();
    state->sink = std::move(sink);
    state->maxBodyBytes = exchange.maxBodyBytes;
    // The body's coding is undone here, not by the network layer, so that
    // its limit counts decoded bytes as they come (a request that names its
    // own codings gets the body as it was sent).
    if (!request.hasRawHeader(QByteArrayLiteral("Accept-Encoding"))) {
        request.setRawHeader(QByteArrayLiteral("Accept-Encoding"),
                             QByteArray(HttpBodyDecoder::acceptedCodings));
        state->decodes = true;
    }
    QPointer<QNetworkReply> reply = startReply(manager, request, exchange);
    // Set before the event loop runs again, so before the request starts.
    reply->setReadBufferSize(readBufferBytes);
    Completer<void> finished;

    // std::functions: a lambda's own type in the coroutine's frame makes g++
    // warn (-Wsubobject-linkage).
    const std::function<void(Kind, QString)> timeOut = [state, reply](Kind kind, QString text) {
        if (reply && reply->isRunning() && state->stop == Stop::none) {
            state->stop = Stop::timedOut;
            state->timeoutKind = kind;
            state->timeoutText = std::move(text);
            reply->abort();
        }
    };
    const std::function<void(Kind)> arm = [state, timeOut, connectLimit = exchange.connectTimeout,
                                           receiveLimit = exchange.receiveTimeout,
                                           &scheduler](Kind kind) {
        const auto limit = kind == Kind::connectionTimeout ? connectLimit : receiveLimit;
        state->timer = scheduler.schedule(
            limit, [timeOut, kind, limit] { timeOut(kind, timeoutText(kind, limit)); });
    };
    if (exchange.totalTimeout.count() > 0) {
        const auto total = exchange.totalTimeout;
        state->deadline = scheduler.schedule(total, [state, timeOut, total] {
            timeOut(state->requestSent ? Kind::receiveTimeout : Kind::connectionTimeout,
                    QStringLiteral("the exchange did not end within [%1ms]").arg(total.count()));
        });
    }
    const std::function<void()> takeStatus = [state, reply] {
        if (state->answered || !reply) {
            return;
        }
        const auto status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (!status.isValid()) {
            return;
        }
        state->answered = true;
        state->toSink = static_cast<bool>(state->sink) && isSuccessStatus(status.toInt());
        // The network layer hands over no header at all when the answer has
        // more than it reads (over 100, or one over 100 KiB) and would then
        // read the body without its length or coding; headers within that
        // are held to a total. Either way the body is not read.
        const auto pairs = reply->rawHeaderPairs();
        qint64 headerBytes = 0;
        for (const auto& [name, value] : pairs) {
            headerBytes += name.size() + value.size() + 4;
        }
        if (state->stop == Stop::none &&
            (pairs.isEmpty() || headerBytes > HttpTransfer::maxHeaderBytes)) {
            state->stop = Stop::headersRefused;
            reply->abort();
            return;
        }
        if (state->decodes) {
            state->decoder = std::make_unique<HttpBodyDecoder>(
                HttpBodyDecoder::codingOf(reply->rawHeader(QByteArrayLiteral("Content-Encoding"))));
        }
    };

    QObject::connect(reply, &QNetworkReply::requestSent, reply, [state, arm] {
        state->requestSent = true;
        arm(Kind::receiveTimeout);
    });
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply,
                     [state, reply, arm, takeStatus] {
                         takeStatus();
                         arm(Kind::receiveTimeout);
                         // An announced length over the limit is refused before any of the
                         // body is read.
                         const auto length = reply->header(QNetworkRequest::ContentLengthHeader);
                         if (state->stop == Stop::none && length.isValid() &&
                             state->overLimit(length.toLongLong())) {
                             state->stop = Stop::tooLarge;
                             reply->abort();
                         }
                     });
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [state, reply, arm, takeStatus] {
        if (state->stop != Stop::none) {
            return;
        }
        takeStatus();
        arm(Kind::receiveTimeout);
        // At most the read buffer's worth waits here: the count grows as the
        // bytes arrive, and the transfer ends the moment it passes the limit.
        state->take(reply->readAll());
        if (state->stop != Stop::none) {
            reply->abort();
        }
    });
    // The exchange, and whoever awaits it, goes on on a later turn of the
    // event loop, never inside the reply's own code: abort() (a time limit,
    // a cancel, a body over its limit) emits finished before it returns,
    // and the network layer goes on with a reply after it emitted an
    // answer's finished, while an awaiter may destroy the manager, and the
    // reply with it, as soon as it has the outcome.
    QObject::connect(
        reply, &QNetworkReply::finished, reply, [finished] { finished.complete(); },
        Qt::QueuedConnection);
    // A reply destroyed before it finished (its manager went) ends the
    // exchange too, once the destruction is over.
    QObject::connect(reply, &QObject::destroyed,
                     [finished] { QTimer::singleShot(0, [finished] { finished.complete(); }); });
    auto onCancel = token.onCancel([state, reply] {
        if (reply && reply->isRunning() && state->stop == Stop::none) {
            state->stop = Stop::cancelled;
            reply->abort();
        }
    });
    arm(Kind::connectionTimeout);

    co_await finished.future();
    state->timer.cancel();
    state->deadline.cancel();
    onCancel.cancel();

    Outcome outcome;
    if (!reply) {
        outcome.result = tl::unexpected(
            failure(Kind::cancel, QStringLiteral("request dropped [%1]").arg(url.toString()),
                    QNetworkReply::OperationCanceledError));
        co_return outcome;
    }
    takeStatus();
    if (state->stop == Stop::none && reply->bytesAvailable() > 0) {
        state->take(reply->readAll());
    }
    outcome.answered = state->answered;
    const auto networkError = reply->error();
    const QString where = url.toString();

    switch (state->stop) {
        case Stop::timedOut:
            outcome.result = tl::unexpected(failure(
                state->timeoutKind, QStringLiteral("%1 [%2]").arg(state->timeoutText, where),
                QNetworkReply::TimeoutError));
            break;
        case Stop::cancelled:
            outcome.result = tl::unexpected(
                failure(Kind::cancel, QStringLiteral("request cancelled [%1]").arg(where),
                        QNetworkReply::OperationCanceledError));
            break;
        case Stop::tooLarge:
            outcome.result = tl::unexpected(
                failure(Kind::bodyTooLarge, QStringLiteral("the response body is larger than "
                                                           "[%1] bytes [%2]")
                                                .arg(state->maxBodyBytes)
                                                .arg(where)));
            break;
        case Stop::headersRefused:
            outcome.result = tl::unexpected(
                HttpClientError(Kind::badResponse,
                                QStringLiteral("the answer's headers are more or longer than the "
                                               "client reads [%1]")
                                    .arg(where),
                                statusOf(reply))
                    .asMalformedData());
            break;
        case Stop::undecodable:
            outcome.result = tl::unexpected(
                HttpClientError(Kind::badResponse,
                                QStringLiteral("the answer's body does not decode as its content "
                                               "coding [%1]")
                                    .arg(where),
                                statusOf(reply))
                    .asMalformedData());
            break;
        case Stop::sinkFailed:
            outcome.result = tl::unexpected(
                failure(Kind::unknown,
                        QStringLiteral("the response body could not be written [%1]").arg(where)));
            break;
        case Stop::none: {
            // Statuses outside 2xx also set a network error; the answer is
            // still a response. A failure of the transport itself is not.
            const auto kind = kindOfNetworkError(networkError);
            const bool transportFailed =
                networkError != QNetworkReply::NoError &&
                (!state->answered || kind == Kind::connectionError ||
                 kind == Kind::receiveTimeout || kind == Kind::badCertificate);
            if (!transportFailed && state->decoder && !state->decoder->complete()) {
                outcome.result = tl::unexpected(
                    HttpClientError(Kind::badResponse,
                                    QStringLiteral("the answer's coded body ends before its end "
                                                   "[%1]")
                                        .arg(where),
                                    statusOf(reply))
                        .asMalformedData());
            } else if (transportFailed) {
                outcome.result = tl::unexpected(failure(
                    kind,
                    QStringLiteral("request failed [%1]: %2").arg(where, reply->errorString()),
                    networkError));
            } else {
                HttpResponse response;
                response.statusCode =
                    reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
                const auto pairs = reply->rawHeaderPairs();
                for (const auto& pair : pairs) {
                    response.headers.append({pair.first, pair.second});
                }
                response.body = std::move(state->body);
                response.url = url;
                response.reasonPhrase =
                    reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray();
                outcome.result = std::move(response);
            }
            break;
        }
    }
    reply->deleteLater();
    co_return outcome;
}

}  // namespace velqor
