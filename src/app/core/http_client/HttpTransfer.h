#pragma once

#include <QCoro/QCoroTask>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <chrono>
#include <functional>
#include <tl/expected.hpp>

#include "core/async/CancellationToken.h"
#include "core/async/TimerScheduler.h"
#include "core/http_client/HttpClientError.h"
#include "core/http_client/HttpResponse.h"

namespace velqor {

// One request and its answer on one network access manager: no redirects, no
// retries, no status check (any answer is a response).
//
// A body sent gzip or deflate coded is decoded here as it arrives (the
// request offers those two codings unless it names its own), so the body
// limit counts decoded bytes; a body that does not decode is refused.
//
// Time-outs come from `scheduler`: a limit to connect and send the request
// (connectionTimeout), then a limit between two pieces of the answer
// (receiveTimeout), and optionally one for the whole exchange (also
// receiveTimeout once the request is out). The token aborts the transfer
// (cancel). The outcome comes on a later turn of the event loop than the
// reply's last signal: the caller may destroy the manager at once.
class HttpTransfer {
  public:
    // What the network layer may hold of an answer that was not taken yet:
    // it stops reading from the connection while that much waits, so a
    // server that sends faster than the body is taken fills no memory.
    static constexpr qint64 readBufferBytes = 256 * 1024;
    // The most header bytes (names and values) an answer may carry; one
    // with more, or with more headers than the network layer reads (which
    // then hands over none), is refused before its body is read, as a
    // failure asking again cannot mend.
    static constexpr qint64 maxHeaderBytes = 256 * 1024;

    // What to send and how long and how much to take.
    struct Exchange {
        QByteArray verb = QByteArrayLiteral("GET");
        // Sent with every verb but GET; an empty body is sent as such
        // (Content-Length 0).
        QByteArray body;
        std::chrono::milliseconds connectTimeout{15000};
        std::chrono::milliseconds receiveTimeout{15000};
        // The whole exchange, from start to the last byte; zero: no limit.
        std::chrono::milliseconds totalTimeout{0};
        // The most body bytes taken, to a sink or kept: a Content-Length above
        // it is refused before the body is read, and the transfer stops the
        // moment the bytes that arrived pass it (a bodyTooLarge failure).
        // Negative: no limit.
        qint64 maxBodyBytes = -1;
    };

    // Takes the body of a 2xx answer piece by piece; false stops the transfer
    // (the piece could not be written). Without a sink the body is kept in
    // the response.
    using Sink = std::function<bool(const QByteArray& piece)>;

    struct Outcome {
        tl::expected<HttpResponse, HttpClientError> result{HttpResponse{}};
        // The server's answer began (a status arrived) before any failure.
        bool answered = false;
    };

    // A GET with `timeout` as both the connect and the receive limit.
    static QCoro::Task<Outcome> run(QNetworkAccessManager* manager, QNetworkRequest request,
                                    std::chrono::milliseconds timeout, TimerScheduler& scheduler,
                                    CancellationToken token, Sink sink = {});
    static QCoro::Task<Outcome> send(QNetworkAccessManager* manager, QNetworkRequest request,
                                     Exchange exchange, TimerScheduler& scheduler,
                                     CancellationToken token, Sink sink = {});
};

}  // namespace velqor
