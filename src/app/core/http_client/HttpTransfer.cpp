#include "core/http_client/HttpTransfer.h"

#include <QNetworkReply>
#include <QPointer>

#include "core/async/Completer.h"

namespace velqor {

namespace {

enum class Stop { none, timedOut, cancelled, sinkFailed };

struct TransferState {
    bool requestSent = false;
    bool answered = false;
    bool toSink = false;
    Stop stop = Stop::none;
    HttpErrorKind timeoutKind = HttpErrorKind::connectionTimeout;
    QByteArray body;
    HttpTransfer::Sink sink;
    Subscription timer;
};

bool isSuccessStatus(int status) {
    return status >= 200 && status < 300;
}

HttpErrorKind kindOfNetworkError(QNetworkReply::NetworkError error) {
    switch (error) {
        case QNetworkReply::SslHandshakeFailedError:
            return HttpErrorKind::badCertificate;
        case QNetworkReply::OperationCanceledError:
            return HttpErrorKind::cancel;
        case QNetworkReply::TimeoutError:
            return HttpErrorKind::receiveTimeout;
        default:
            break;
    }
    if ((error > QNetworkReply::NoError && error < QNetworkReply::ProxyConnectionRefusedError &&
         error != QNetworkReply::InsecureRedirectError) ||
        (error >= QNetworkReply::ProxyConnectionRefusedError &&
         error <= QNetworkReply::UnknownProxyError)) {
        return HttpErrorKind::connectionError;
    }
    return HttpErrorKind::unknown;
}

QString timeoutText(HttpErrorKind kind, std::chrono::milliseconds timeout) {
    const auto ms = QString::number(timeout.count());
    switch (kind) {
        case HttpErrorKind::connectionTimeout:
            return QStringLiteral("no connection within [%1ms]").arg(ms);
        case HttpErrorKind::sendTimeout:
            return QStringLiteral("the request was not sent within [%1ms]").arg(ms);
        default:
            return QStringLiteral("no response data within [%1ms]").arg(ms);
    }
}

}  // namespace

QCoro::Task<HttpTransfer::Outcome> HttpTransfer::run(QNetworkAccessManager* manager,
                                                     QNetworkRequest request,
                                                     std::chrono::milliseconds timeout,
                                                     TimerScheduler& scheduler,
                                                     CancellationToken token, Sink sink) {
    const QUrl url = request.url();
    if (token.isCancelled()) {
        co_return Outcome{
            tl::unexpected(HttpError::of(
                HttpErrorKind::cancel,
                QStringLiteral("request cancelled [%1]").arg(url.toString(QUrl::RemoveUserInfo)),
                QNetworkReply::OperationCanceledError)),
            false};
    }

    auto state = std::make_shared<TransferState>();
    state->sink = std::move(sink);
    QPointer<QNetworkReply> reply = manager->get(request);
    Completer<void> finished;

    const auto arm = [state, reply, timeout, &scheduler](HttpErrorKind kind) {
        state->timeoutKind = kind;
        state->timer = scheduler.schedule(timeout, [state, reply] {
            if (reply && reply->isRunning() && state->stop == Stop::none) {
                state->stop = Stop::timedOut;
                reply->abort();
            }
        });
    };
    const auto takeStatus = [state, reply] {
        if (state->answered || !reply) {
            return;
        }
        const auto status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (status.isValid()) {
            state->answered = true;
            state->toSink = static_cast<bool>(state->sink) && isSuccessStatus(status.toInt());
        }
    };

    QObject::connect(reply, &QNetworkReply::requestSent, reply, [state, arm] {
        state->requestSent = true;
        arm(HttpErrorKind::receiveTimeout);
    });
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [state, arm, takeStatus] {
        takeStatus();
        arm(HttpErrorKind::receiveTimeout);
    });
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [state, reply, arm, takeStatus] {
        takeStatus();
        arm(HttpErrorKind::receiveTimeout);
        const QByteArray piece = reply->readAll();
        if (state->toSink) {
            if (!state->sink(piece) && state->stop == Stop::none) {
                state->stop = Stop::sinkFailed;
                reply->abort();
            }
        } else {
            state->body.append(piece);
        }
    });
    QObject::connect(reply, &QNetworkReply::finished, reply, [finished] { finished.complete(); });
    QObject::connect(reply, &QObject::destroyed, [finished] { finished.complete(); });
    auto onCancel = token.onCancel([state, reply] {
        if (reply && reply->isRunning() && state->stop == Stop::none) {
            state->stop = Stop::cancelled;
            reply->abort();
        }
    });
    arm(HttpErrorKind::connectionTimeout);

    co_await finished.future();
    state->timer.cancel();
    onCancel.cancel();

    Outcome outcome{tl::unexpected(HttpError{}), false};
    if (!reply) {
        outcome.result = tl::unexpected(HttpError::of(
            HttpErrorKind::cancel, QStringLiteral("request dropped [%1]").arg(url.toString()),
            QNetworkReply::OperationCanceledError));
        co_return outcome;
    }
    takeStatus();
    if (reply->bytesAvailable() > 0) {
        const QByteArray rest = reply->readAll();
        if (state->toSink) {
            if (!state->sink(rest) && state->stop == Stop::none) {
                state->stop = Stop::sinkFailed;
            }
        } else {
            state->body.append(rest);
        }
    }
    outcome.answered = state->answered;
    const auto networkError = reply->error();
    const QString where = url.toString();

    switch (state->stop) {
        case Stop::timedOut:
            outcome.result = tl::unexpected(HttpError::of(
                state->timeoutKind,
                QStringLiteral("%1 [%2]").arg(timeoutText(state->timeoutKind, timeout), where),
                QNetworkReply::TimeoutError));
            break;
        case Stop::cancelled:
            outcome.result = tl::unexpected(HttpError::of(
                HttpErrorKind::cancel, QStringLiteral("request cancelled [%1]").arg(where),
                QNetworkReply::OperationCanceledError));
            break;
        case Stop::sinkFailed:
            outcome.result = tl::unexpected(HttpError::of(
                HttpErrorKind::unknown,
                QStringLiteral("the response body could not be written [%1]").arg(where)));
            break;
        case Stop::none: {
            // Statuses outside 2xx also set a network error; the answer is
            // still a response. A failure of the transport itself is not.
            const auto kind = kindOfNetworkError(networkError);
            const bool transportFailed =
                networkError != QNetworkReply::NoError &&
                (!state->answered || kind == HttpErrorKind::connectionError ||
                 kind == HttpErrorKind::receiveTimeout || kind == HttpErrorKind::badCertificate);
            if (transportFailed) {
                outcome.result = tl::unexpected(HttpError::of(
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
                outcome.result = std::move(response);
            }
            break;
        }
    }
    reply->deleteLater();
    co_return outcome;
}

}  // namespace velqor
