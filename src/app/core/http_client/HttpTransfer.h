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
// Time-outs come from `scheduler`: `timeout` to connect and send the request
// (connectionTimeout), then `timeout` between two pieces of the answer
// (receiveTimeout). The token aborts the transfer (cancel).
class HttpTransfer {
  public:
    // Takes the body of a 2xx answer piece by piece; false stops the transfer
    // (the piece could not be written). Without a sink the body is kept in
    // the response.
    using Sink = std::function<bool(const QByteArray& piece)>;

    struct Outcome {
        tl::expected<HttpResponse, HttpClientError> result{HttpResponse{}};
        // The server's answer began (a status arrived) before any failure.
        bool answered = false;
    };

    static QCoro::Task<Outcome> run(QNetworkAccessManager* manager, QNetworkRequest request,
                                    std::chrono::milliseconds timeout, TimerScheduler& scheduler,
                                    CancellationToken token, Sink sink = {});
};

}  // namespace velqor
