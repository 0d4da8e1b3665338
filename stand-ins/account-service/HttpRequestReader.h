#pragma once

#include <QByteArray>
#include <QString>

#include "HttpRequest.h"

namespace velqor::accountservice {

// Reads one HTTP/1.1 request from the bytes of a connection, as they arrive,
// within fixed limits: the request line and headers, then a body of exactly
// "Content-Length" bytes (none without it). Anything after the body is
// ignored: a connection carries one request. A request the reader cannot
// take ends it with the status to answer and a short reason.
class HttpRequestReader {
  public:
    struct Limits {
        // The request line and headers, with their line ends.
        qsizetype maxHeadBytes = 16 * 1024;
        qsizetype maxHeaders = 64;
        qsizetype maxBodyBytes = 64 * 1024;
    };

    enum class State { reading, complete, failed };

    HttpRequestReader() = default;
    explicit HttpRequestReader(Limits limits) : limits_(limits) {}

    // Takes the next bytes; once complete or failed, further bytes change
    // nothing.
    State feed(const QByteArray& bytes);

    State state() const { return state_; }
    // The request, once complete.
    const HttpRequest& request() const { return request_; }
    // Once failed: 400, 413, 431, 501 or 505, and why.
    int failureStatus() const { return failureStatus_; }
    const QString& failureReason() const { return failureReason_; }

  private:
    State fail(int status, const QString& reason);
    State readHead(const QByteArray& head);
    State readBody();

    Limits limits_;
    State state_ = State::reading;
    QByteArray buffer_;
    bool headRead_ = false;
    qsizetype bodyLength_ = 0;
    HttpRequest request_;
    int failureStatus_ = 0;
    QString failureReason_;
};

}  // namespace velqor::accountservice
